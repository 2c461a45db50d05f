#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

#include "account/session/ProfileProviders.h"
#include "core/providers/Providers.h"
#include "core/providers/ScopedViewModel.h"

namespace orvel::account {

// The profile screen ("/profile"): who is signed in, copying the own ID, the hub rows and signing out.
class ProfileModel : public ScopedViewModel {
    Q_OBJECT
    Q_PROPERTY(QString name READ name NOTIFY stateChanged)
    Q_PROPERTY(QString personId READ personId NOTIFY stateChanged)
    Q_PROPERTY(QString personLine READ personLine NOTIFY stateChanged)  // phone and handle
    Q_PROPERTY(bool hasIdentity READ hasIdentity NOTIFY stateChanged)
    Q_PROPERTY(QString bookingsCount READ bookingsCount NOTIFY stateChanged)
    Q_PROPERTY(QString cardsCount READ cardsCount NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY stateChanged)
public:
    using ScopedViewModel::ScopedViewModel;

    QString name() const { return summary_.name; }
    QString personId() const { return summary_.id; }
    QString personLine() const;
    bool hasIdentity() const { return userId_.has_value(); }
    QString bookingsCount() const { return hasServer_ ? QString() : QStringLiteral("2"); }
    QString cardsCount() const { return hasServer_ ? QString() : QStringLiteral("3"); }
    QVariantMap texts() const;

    // "my-id": the identity's user id onto the clipboard, then the notice.
    Q_INVOKABLE void copyOwnId();
    // "sign-out", without a confirmation.
    Q_INVOKABLE void signOut();

signals:
    void stateChanged();
    void notice(const QString& text);

protected:
    void attached() override;
    void retranslate() override { emit stateChanged(); }

private:
    SelfSummary summary_;
    std::optional<QString> userId_;
    bool hasServer_ = false;
    ProviderSubscription summarySubscription_;
    ProviderSubscription identitySubscription_;
};

}  // namespace orvel::account
