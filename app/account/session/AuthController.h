#pragma once

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <memory>

#include "account/session/AuthState.h"
#include "core/providers/Providers.h"
#include "data/session/SessionAccess.h"

namespace orvel {
class SettingsStore;
}

namespace orvel::account {

class AuthApi;
class SecureSessionStore;

// Holds the sign-in state and the session's lifecycle: restoring it at start, the single refresh that
// may run at a time, the reaction to a 401, sign-out and the phone sign-in flow. It reaches the token
// store, the settings and the sign-in service through the container when an operation starts.
//
// Every state change replaces the whole state and is published (the busy state first, then the
// result). A sign-out or a new sign-in while a refresh runs wins: that refresh stores nothing.
class AuthController final : public Notifier<AuthState>,
                             public data::SessionController,
                             public std::enable_shared_from_this<AuthController> {
public:
    AuthState build(Ref& ref) override;

    // Settles the state from the stored tokens: signed in, the empty phone step (also when the check
    // fails, so the start never hangs on the splash), or, when the password store stayed locked,
    // AuthStoreLocked.
    QCoro::Task<> restoreSession();
    // After AuthStoreLocked: the same restore again, which may open the unlock prompt once more.
    QCoro::Task<> retryRestore();
    // The stored access token, or (forced, or none stored) a refreshed one; fails with ApiException
    // 401 "unauthorized" otherwise. When the server refused the refresh while signed in, the session
    // has ended: the user is signed out with the session-ended notice.
    QCoro::Task<QString> getAccessToken(bool forceRefresh = false) override;
    // True when new tokens were stored. False at once while another refresh runs; a refusal (400 or
    // 401) deletes both tokens; other API failures keep them.
    QCoro::Task<bool> refreshSession();
    // The API clients' 401 callback: refreshes, and signs out with the session-ended notice when that
    // brings no tokens. Nothing while a refresh runs.
    QCoro::Task<> handleUnauthorized() override;
    // The user's own sign-out: no notice.
    QCoro::Task<> signOut();
    QCoro::Task<> completeSignIn(Session session);
    void finishProfileSetup();

    QCoro::Task<> startPhoneSignIn(QString raw, bool sms = false);
    QCoro::Task<> verifyCode(QString code);
    QCoro::Task<> recheckWaitlist();
    AuthPhoneStep backToPhoneEntry();

    bool refreshing() const { return refreshing_; }

private:
    enum class Refresh { refreshed, busy, noToken, refused, failed };
    struct Services;
    QCoro::Task<Refresh> runRefresh();
    // Signs out with the session-ended notice, unless the user is no longer signed in.
    QCoro::Task<> endSession();
    QCoro::Task<> signOutWith(std::optional<QString> notice);
    Services services() const;
    void publish(AuthState next);
    // A phone-flow result: dropped once a session exists (signed in meanwhile elsewhere).
    void publishPhoneStep(AuthPhoneStep next);
    QCoro::Task<> signOutAfterUnauthorized();

    ProviderContainer* container_ = nullptr;
    bool restoreScheduled_ = false;
    bool refreshing_ = false;
    std::uint64_t sessionEpoch_ = 0;  // moves on every sign-out and sign-in
};

// The controller and its state; lives as long as the container.
extern const NotifierProvider<AuthController> authControllerProvider;

}  // namespace orvel::account
