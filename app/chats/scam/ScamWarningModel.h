#pragma once

#include <QObject>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "chats/scam/ScamProviders.h"
#include "core/providers/Providers.h"
#include "core/providers/ScopedViewModel.h"

namespace orvel::chats {

// The warning under one incoming text: nothing, the hint of a suspicious message or the card of a
// fraudulent one. It follows the message's verdict, the dismissed warnings and the blocked users.
class ScamWarningModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString messageId READ messageId WRITE setMessageId NOTIFY inputsChanged)
    Q_PROPERTY(QString chatId MEMBER chatId_ NOTIFY inputsChanged)
    Q_PROPERTY(QString authorId READ authorId WRITE setAuthorId NOTIFY inputsChanged)
    Q_PROPERTY(QString senderName MEMBER senderName_ NOTIFY inputsChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY inputsChanged)
    Q_PROPERTY(bool firstMessage READ firstMessage WRITE setFirstMessage NOTIFY inputsChanged)
    Q_PROPERTY(bool group READ group WRITE setGroup NOTIFY inputsChanged)
    Q_PROPERTY(bool inContacts READ inContacts WRITE setInContacts NOTIFY inputsChanged)
    Q_PROPERTY(bool verifiedBusiness READ verifiedBusiness WRITE setVerifiedBusiness NOTIFY inputsChanged)
    // "none", "hint" or "card".
    Q_PROPERTY(QString shows READ shows NOTIFY changed)
    Q_PROPERTY(QString hintText READ hintText NOTIFY changed)
    // The card as AssistantCardView draws it (cardVariant).
    Q_PROPERTY(QVariantMap card READ card NOTIFY changed)
public:
    explicit ScamWarningModel(QObject* parent = nullptr);
    ~ScamWarningModel() override;

    QString messageId() const { return key_.messageId; }
    void setMessageId(const QString& id);
    QString authorId() const { return authorId_; }
    void setAuthorId(const QString& id);
    QString text() const { return key_.text; }
    void setText(const QString& text);
    bool firstMessage() const { return key_.firstMessage; }
    void setFirstMessage(bool on);
    bool group() const { return key_.group; }
    void setGroup(bool on);
    bool inContacts() const { return key_.inContacts; }
    void setInContacts(bool on);
    bool verifiedBusiness() const { return key_.verifiedBusiness; }
    void setVerifiedBusiness(bool on);

    QString shows() const;
    QString hintText() const;
    QVariantMap card() const;
    // The verdict shown, none while hidden or not yet known.
    const std::optional<FraudVerdict>& verdict() const { return shown_; }

    // A tapped card button; the dialogs and notices appear around `context`.
    Q_INVOKABLE void act(QQuickItem* context, const QString& actionId);

signals:
    void inputsChanged();
    void changed();

protected:
    void attached() override;
    void retranslate() override { emit changed(); }

private:
    void rekey();
    void refresh();
    template <class T>
    void setKeyField(T ScamCheckKey::*field, const T& value);

    ScamCheckKey key_;
    QString chatId_;
    QString authorId_;
    QString senderName_;
    std::optional<ScamCheckKey> watched_;
    std::optional<ProviderSubscription> verdictSubscription_;
    std::optional<ProviderSubscription> dismissedSubscription_;
    std::optional<ProviderSubscription> blockedSubscription_;
    std::optional<FraudVerdict> last_;  // the watched key's latest verdict
    std::optional<FraudVerdict> shown_;
};

}  // namespace orvel::chats
