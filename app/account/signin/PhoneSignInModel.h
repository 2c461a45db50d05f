#pragma once

#include <QString>
#include <QVariantMap>
#include <memory>

#include "account/session/AuthState.h"
#include "account/signin/SmsResendCountdown.h"
#include "core/async/Clock.h"
#include "core/providers/Providers.h"
#include "core/providers/ScopedViewModel.h"

namespace orvel {
class KeyringStatus;
}

namespace orvel::account {

class AuthController;

// The state of the phone sign-in screen ("/login"): phone entry, code entry or the waitlist view, all
// from the phone step of the session (anything else shows as the empty phone step), or the locked
// view while the stored session waits on a password store that stayed locked. While the step
// holds a waitlist a 60-second timer rechecks the place; the no-connection notice replaces the screen
// while offline unless the step is busy.
class PhoneSignInModel : public ScopedViewModel {
    Q_OBJECT
    Q_PROPERTY(QString view READ view NOTIFY stateChanged)  // "phone", "code", "waitlist" or "locked"
    Q_PROPERTY(bool offline READ offline NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(int codeLength READ codeLength NOTIFY stateChanged)
    Q_PROPERTY(QString challengeId READ challengeId NOTIFY stateChanged)
    Q_PROPERTY(QString codeHint READ codeHint NOTIFY stateChanged)
    Q_PROPERTY(QString waitPosition READ waitPosition NOTIFY stateChanged)
    Q_PROPERTY(QString waitEta READ waitEta NOTIFY stateChanged)
    Q_PROPERTY(bool waitlistTimerRunning READ waitlistTimerRunning NOTIFY stateChanged)
    Q_PROPERTY(QString phoneText READ phoneText WRITE setPhoneText NOTIFY phoneTextChanged)
    Q_PROPERTY(QString codeText READ codeText WRITE setCodeText NOTIFY codeTextChanged)
    Q_PROPERTY(orvel::account::SmsResendCountdown* countdown READ countdown CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY stateChanged)
public:
    static constexpr qint64 kWaitlistRecheckMs = 60000;

    explicit PhoneSignInModel(QObject* parent = nullptr);
    ~PhoneSignInModel() override;

    QString view() const;
    bool offline() const { return !online_ && !busy() && !locked_; }
    bool busy() const { return step_.busy || lockedBusy_; }
    QString error() const { return step_.error.value_or(QString()); }
    int codeLength() const { return step_.codeLength; }
    QString challengeId() const { return step_.challengeId.value_or(QString()); }
    QString codeHint() const;
    QString waitPosition() const;
    QString waitEta() const;
    bool waitlistTimerRunning() const { return waitTimer_ != nullptr; }
    const QString& phoneText() const { return phoneText_; }
    void setPhoneText(const QString& text);
    const QString& codeText() const { return codeText_; }
    void setCodeText(const QString& text);
    SmsResendCountdown* countdown() const { return countdown_; }
    QVariantMap texts() const;
    const AuthPhoneStep& step() const { return step_; }

    // "get-code" and the phone field's submit (nothing while busy).
    Q_INVOKABLE void requestCode();
    // "sign-in": the code field's text.
    Q_INVOKABLE void signIn();
    // The code boxes filled every digit (nothing while busy).
    Q_INVOKABLE void codeCompleted(const QString& code);
    // The countdown's link: clears the code and asks for a text message (nothing while busy).
    Q_INVOKABLE void resendSms();
    Q_INVOKABLE void back();
    Q_INVOKABLE void checkPlace();
    Q_INVOKABLE void retryConnection();
    // The locked view's "Try again": the start's restore again, with the unlock prompt.
    Q_INVOKABLE void tryUnlockAgain();
    // "login-qr": the computer-link screen.
    Q_INVOKABLE void signInWithQr();

signals:
    void stateChanged();
    void phoneTextChanged();
    void codeTextChanged();

protected:
    void retranslate() override { emit stateChanged(); }
    void attached() override;

private:
    void show(const AuthState& state);
    void updateWaitlistTimer();
    void armWaitlistTimer();
    AuthController& auth() const;

    AuthPhoneStep step_;
    bool locked_ = false;
    bool lockedBusy_ = false;
    std::shared_ptr<KeyringStatus> keyring_;
    bool online_ = true;
    QString phoneText_;
    QString codeText_;
    TimerFactory* timers_ = &systemTimers();
    std::unique_ptr<TimerHandle> waitTimer_;
    SmsResendCountdown* countdown_ = nullptr;
    ProviderSubscription stateSubscription_;
    ProviderSubscription onlineSubscription_;
};

}  // namespace orvel::account
