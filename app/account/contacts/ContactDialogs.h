#pragma once

#include <QString>
#include <QVariantMap>

#include "core/providers/ScopedViewModel.h"

namespace orvel::account {

// The find-by-phone dialog: looks the number up and closes with the person found.
class FindByPhoneModel : public ScopedViewModel {
    Q_OBJECT
    Q_PROPERTY(QString phoneText READ phoneText WRITE setPhoneText NOTIFY phoneTextChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY stateChanged)
public:
    using ScopedViewModel::ScopedViewModel;

    const QString& phoneText() const { return phoneText_; }
    void setPhoneText(const QString& text);
    bool busy() const { return busy_; }
    const QString& error() const { return error_; }
    QVariantMap texts() const;

    // "find-phone-go" and Enter (nothing while busy).
    Q_INVOKABLE void submit();

signals:
    void phoneTextChanged();
    void stateChanged();
    // The person found: name, userId, username.
    void found(const QVariantMap& result);

protected:
    void attached() override {}
    void retranslate() override { emit stateChanged(); }

private:
    friend struct LookupStep;
    QString phoneText_ = QStringLiteral("+7");
    bool busy_ = false;
    QString error_;
};

// The message-by-id dialog: a user id and the name to save it as.
class MessageByIdModel : public ScopedViewModel {
    Q_OBJECT
    Q_PROPERTY(QString idText READ idText WRITE setIdText NOTIFY fieldsChanged)
    Q_PROPERTY(QString nameText READ nameText WRITE setNameText NOTIFY fieldsChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY stateChanged)
public:
    using ScopedViewModel::ScopedViewModel;

    const QString& idText() const { return idText_; }
    void setIdText(const QString& text);
    const QString& nameText() const { return nameText_; }
    void setNameText(const QString& text);
    const QString& error() const { return error_; }
    QVariantMap texts() const;

    // "by-id-ok" and Enter in the name field.
    Q_INVOKABLE void submit();

signals:
    void fieldsChanged();
    void stateChanged();
    // The id (trimmed) and the name: id and name.
    void done(const QVariantMap& answer);

protected:
    void attached() override {}
    void retranslate() override { emit stateChanged(); }

private:
    QString idText_;
    QString nameText_;
    QString error_;
};

}  // namespace orvel::account
