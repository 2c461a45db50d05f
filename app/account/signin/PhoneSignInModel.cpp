/*
 * Turns the session's auth state into what the phone sign-in screen shows, and the user's actions
 * into calls on the auth controller. Data flows in a circle: an action spawns a controller task,
 * the controller publishes a new state, and show copies it into step_ and the lock flags, adjusts
 * the countdown and the waitlist timer and emits stateChanged. The typed phone and code live in
 * this model, and new states do not overwrite them. Until the model has a container, the actions
 * do nothing.
 */
#include "account/signin/PhoneSignInModel.h"

#include "account/session/AuthController.h"
#include "account/session/PhoneNumber.h"
#include "account/signin/AuthApiProvider.h"
#include "account/signin/SignInTexts.h"
#include "account/signin/SmsResendCountdown.h"
#include "core/async/Spawn.h"
#include "core/navigation/Navigator.h"
#include "core/providers/AppProviders.h"
#include "core/storage/KeyringText.h"
#include "core/storage/LockAwareSecureStore.h"
#include "data/net/NetProviders.h"

namespace orvel::account {
namespace {

const QString kSignInSource = QStringLiteral("account");

struct TextKey {
    const char* key;
    const TextPair& text;
};

// The keys are the names under which texts() hands out the strings, so renaming one leaves a view
// that asks for the old name without its text. lockedLead is added separately, because its wording
// depends on the keyring.
const TextKey kTexts[] = {
    {"productName", signin_text::productName},
    {"phoneTitle", signin_text::phoneTitle},
    {"phoneLead", signin_text::phoneLead},
    {"phoneLabel", signin_text::phoneLabel},
    {"getCode", signin_text::getCode},
    {"signInByQr", signin_text::signInByQr},
    {"termsLead", signin_text::termsLead},
    {"termsName", signin_text::termsName},
    {"termsAnd", signin_text::termsAnd},
    {"privacyName", signin_text::privacyName},
    {"backToNumber", signin_text::backToNumber},
    {"codeTitle", signin_text::codeTitle},
    {"signIn", signin_text::signIn},
    {"waitTitle", signin_text::waitTitle},
    {"waitLead", signin_text::waitLead},
    {"placeInLine", signin_text::placeInLine},
    {"inviteHint", signin_text::inviteHint},
    {"checkPlace", signin_text::checkPlace},
    {"otherNumber", signin_text::otherNumber},
    {"lockedTitle", signin_text::lockedTitle},
    {"tryAgain", signin_text::tryAgain},
};

}  // namespace

// The countdown is a child of this object, so Qt deletes it and the raw pointer owns nothing.
PhoneSignInModel::PhoneSignInModel(QObject* parent)
    : ScopedViewModel(parent), countdown_(new SmsResendCountdown(this)) {}

PhoneSignInModel::~PhoneSignInModel() = default;

void PhoneSignInModel::attached() {
    ProviderContainer& c = *container();
    timers_ = c.read(timersProvider);
    keyring_ = c.read(keyringStatusProvider);
    // The keyring can change the lockedLead text without a new auth state, so the view has to be
    // told separately.
    QObject::connect(keyring_.get(), &KeyringStatus::changed, this, &PhoneSignInModel::stateChanged);
    // Comes before the state listener, because show may restart the countdown and arm the waitlist
    // timer, and both need the timers.
    countdown_->setTimers(*timers_);
    onlineSubscription_ = c.listen(
        data::onlineStatusProvider,
        [this](const std::optional<bool>&, const bool& online) {
            online_ = online;
            emit stateChanged();
        },
        true);
    stateSubscription_ = c.listen(
        authControllerProvider, [this](const std::optional<AuthState>&, const AuthState& next) { show(next); }, true);
}

AuthController& PhoneSignInModel::auth() const { return container()->notifier(authControllerProvider); }

void PhoneSignInModel::show(const AuthState& state) {
    const AuthPhoneStep* step = phoneStepOf(state);
    const AuthPhoneStep next = step ? *step : AuthPhoneStep::empty();
    const AuthStoreLocked* locked = storeLockedOf(state);
    locked_ = locked != nullptr;
    lockedBusy_ = locked && locked->busy;
    // Compared before step_ is overwritten. Going from no id to "a1", or from "a1" to "b2",
    // restarts the countdown; the same id with a new error or busy flag lets it run on.
    const bool newChallenge = next.challengeId && next.challengeId != step_.challengeId;
    step_ = next;
    if (newChallenge) countdown_->restart();
    if (!step_.challengeId) countdown_->stop();
    updateWaitlistTimer();
    emit stateChanged();
}

void PhoneSignInModel::updateWaitlistTimer() {
    if (!step_.waitlist) {
        waitTimer_.reset();
        return;
    }
    // A timer that is already armed is left alone, so state changes during the wait do not push
    // the next recheck back.
    if (!waitTimer_) armWaitlistTimer();
}

void PhoneSignInModel::armWaitlistTimer() {
    waitTimer_ = timers_->singleShot(kWaitlistRecheckMs, [this] {
        armWaitlistTimer();  // periodic; a recheck that finds one busy is ignored by the controller
        spawn(auth().recheckWaitlist(), kSignInSource);
    });
}

QString PhoneSignInModel::view() const {
    // The order decides: a locked store hides any step, and a waitlist wins over a challenge id
    // that is still set.
    if (locked_) return QStringLiteral("locked");
    if (step_.waitlist) return QStringLiteral("waitlist");
    if (step_.challengeId) return QStringLiteral("code");
    return QStringLiteral("phone");
}

QString PhoneSignInModel::codeHint() const { return codeHintText(step_.channel, formatRuPhone(step_.phone)); }

QString PhoneSignInModel::waitPosition() const {
    return step_.waitlist ? waitlistPositionText(step_.waitlist->position) : QString();
}

QString PhoneSignInModel::waitEta() const {
    return step_.waitlist ? waitlistEtaText(step_.waitlist->etaHours) : QString();
}

void PhoneSignInModel::setPhoneText(const QString& text) {
    // An equal text is dropped, so a field that writes back what it was just told does not set off
    // another signal.
    if (text == phoneText_) return;
    phoneText_ = text;
    emit phoneTextChanged();
}

void PhoneSignInModel::setCodeText(const QString& text) {
    if (text == codeText_) return;
    codeText_ = text;
    emit codeTextChanged();
}

QVariantMap PhoneSignInModel::texts() const {
    QVariantMap out;
    for (const TextKey& t : kTexts) out.insert(QLatin1String(t.key), uiText(t.text));
    // keyring_ is null until attached has run; the text then falls back to the plain locked
    // wording.
    const bool prompting = keyring_ && keyring_->waitingForUnlock();
    out.insert(QStringLiteral("lockedLead"), uiText(prompting ? keyringUnlockingText : keyringLockedText));
    return out;
}

void PhoneSignInModel::requestCode() {
    if (!container() || step_.busy) return;
    spawn(auth().startPhoneSignIn(phoneText_), kSignInSource);
}

void PhoneSignInModel::signIn() {
    if (!container()) return;
    spawn(auth().verifyCode(codeText_), kSignInSource);
}

void PhoneSignInModel::codeCompleted(const QString& code) {
    if (!container() || step_.busy) return;
    // Uses the code handed in, so it does not matter whether codeText_ has caught up with the
    // boxes.
    spawn(auth().verifyCode(code), kSignInSource);
}

void PhoneSignInModel::resendSms() {
    if (!container() || step_.busy) return;
    // The digits typed so far belong to the previous challenge, so they go before a new one is
    // requested.
    setCodeText(QString());
    // Takes the number kept in the step rather than phoneText_, which can be edited independently;
    // true asks for an SMS instead of a call.
    spawn(auth().startPhoneSignIn(step_.phone.value_or(QString()), true), kSignInSource);
}

void PhoneSignInModel::back() {
    if (container()) auth().backToPhoneEntry();
}

void PhoneSignInModel::checkPlace() {
    if (container()) spawn(auth().recheckWaitlist(), kSignInSource);
}

void PhoneSignInModel::retryConnection() {
    // Has the online status worked out afresh; the result comes back through the listener set up
    // in attached.
    if (container()) container()->invalidate(data::onlineStatusProvider);
}

void PhoneSignInModel::tryUnlockAgain() {
    // Keeps a second restore from starting while one runs, and ignores a late tap after the lock
    // has gone.
    if (!container() || !locked_ || lockedBusy_) return;
    spawn(auth().retryRestore(), kSignInSource);
}

void PhoneSignInModel::signInWithQr() {
    if (!container()) return;
    // Without a navigator the tap does nothing.
    if (std::shared_ptr<Navigator> router = container()->read(navigatorProvider))
        router->go(QStringLiteral("/link-pc"));
}

}  // namespace orvel::account
