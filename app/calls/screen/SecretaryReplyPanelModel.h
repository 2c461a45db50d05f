#pragma once

#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "calls/secretary/SecretaryTranscript.h"
#include "core/providers/ScopedViewModel.h"

namespace orvel::calls {

// The receptionist's conversation on the caller's call screen, line by line, and the typed answer
// while the run waits for one.
class SecretaryReplyPanelModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
    Q_PROPERTY(bool inputShown READ inputShown NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(QString sendLabel READ sendLabel NOTIFY changed)
public:
    static constexpr int kMaxReply = 500;

    explicit SecretaryReplyPanelModel(QObject* parent = nullptr);

    QVariantList lines() const;
    bool inputShown() const;
    QString hint() const;
    QString sendLabel() const;

    // The field's text, trimmed; an empty answer is a silence.
    Q_INVOKABLE void submit(const QString& text);

signals:
    void changed();

protected:
    void attached() override;
    void retranslate() override { emit changed(); }

private:
    std::shared_ptr<SecretaryTranscript> transcript_;
};

}  // namespace orvel::calls
