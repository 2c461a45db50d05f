#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

#include "account/link/DeviceLinkApi.h"
#include "core/providers/ScopedViewModel.h"

namespace orvel::account {

// The phone's side of linking ("/link"): finds the waiting computer by the deep link's token (at once)
// or by the typed code, shows what asks, and approves or declines it.
class PhoneLinkModel : public ScopedViewModel {
    Q_OBJECT
    // The deep link's token (a string), or anything else for none; set before the screen completes.
    Q_PROPERTY(QVariant token READ token WRITE setToken NOTIFY tokenChanged)
    Q_PROPERTY(QString codeText READ codeText WRITE setCodeText NOTIFY codeTextChanged)
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY stateChanged)
    Q_PROPERTY(QString previewName READ previewName NOTIFY stateChanged)
    Q_PROPERTY(QString previewSubtitle READ previewSubtitle NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(QString doneText READ doneText NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    using ScopedViewModel::ScopedViewModel;

    QVariant token() const { return token_ ? QVariant(*token_) : QVariant(); }
    void setToken(const QVariant& token);
    const QString& codeText() const { return codeText_; }
    void setCodeText(const QString& text);
    bool hasPreview() const { return preview_.has_value(); }
    QString previewName() const { return preview_ ? preview_->name : QString(); }
    QString previewSubtitle() const;
    QString error() const { return error_.value_or(QString()); }
    QString doneText() const { return done_.value_or(QString()); }
    bool busy() const { return busy_; }
    QVariantMap texts() const;

    // "Найти" and the code field's submit: looks the typed code up.
    Q_INVOKABLE void findByCode();
    Q_INVOKABLE void approve() { answer(true); }
    Q_INVOKABLE void deny() { answer(false); }

signals:
    void tokenChanged();
    void codeTextChanged();
    void stateChanged();
    void textsChanged();

protected:
    void attached() override;
    void retranslate() override {
        emit textsChanged();
        emit stateChanged();
    }

private:
    friend struct PhoneLinkSteps;
    void lookup(std::optional<QString> token);
    void answer(bool approve);

    std::optional<QString> token_;
    QString codeText_;
    std::optional<LinkPreview> preview_;
    std::optional<QString> error_;
    std::optional<QString> done_;
    bool busy_ = false;
};

}  // namespace orvel::account
