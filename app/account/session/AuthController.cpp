/*
 * Drives the sign-in state from stored tokens, server answers and the user's own actions. An
 * operation takes its services from the container, publishes a busy step where the user waits,
 * runs its requests and publishes the result. Work that overlaps across waits is kept apart by two
 * members: refreshing_ lets one refresh run at a time, and sessionEpoch_, moved by
 * completeSignIn() and the sign-outs, tells a resumed coroutine that its session is gone. build()
 * must run first, since it sets the container the rest reads from.
 */
#include "account/session/AuthController.h"

#include <QCoreApplication>

#include "account/AccountLog.h"
#include "account/AccountText.h"
#include "account/session/PhoneNumber.h"
#include "account/session/SessionStore.h"
#include "account/session/SessionTexts.h"
#include "account/signin/AuthApi.h"
#include "account/signin/AuthApiProvider.h"
#include "core/async/Spawn.h"
#include "core/providers/AppProviders.h"
#include "core/settings/SettingsStore.h"
#include "core/storage/KeyringText.h"
#include "core/storage/LockAwareSecureStore.h"
#include "core/storage/SecureStore.h"
#include "data/net/ApiException.h"

namespace orvel::account {
namespace {

const QString kSessionSource = QStringLiteral("session");

QString errorText(const data::ApiException& error) { return data::apiErrorText(error, accountLanguage()); }

// Settings writes reach memory at once; a file that could not be written is logged, not fatal.
QCoro::Task<> saveIdentity(std::shared_ptr<SettingsStore> settings, std::optional<SessionIdentity> identity) {
    try {
        co_await settings->saveIdentity(std::move(identity));
    } catch (const SettingsWriteError&) {
        qCWarning(lcAccount) << "the identity setting was not written to disk";
    } catch (const std::invalid_argument&) {
        qCWarning(lcAccount) << "the server sent ids that cannot be stored; identity left unchanged";
    }
}

AuthPhoneStep stepWith(const AuthPhoneStep& base, bool busy, std::optional<QString> error = std::nullopt) {
    AuthPhoneStep step;
    step.phone = base.phone;
    step.challengeId = base.challengeId;
    step.codeLength = base.codeLength;
    step.channel = base.channel;
    step.busy = busy;
    step.error = std::move(error);
    return step;
}

// Leaves the challenge empty, so the flow shows phone entry, or the waitlist view when a ticket is
// given. An earlier challenge is dropped this way as soon as a new number is sent.
AuthPhoneStep numberStep(std::optional<QString> phone, bool busy, std::optional<WaitlistTicket> waitlist = {},
                         std::optional<QString> error = std::nullopt) {
    AuthPhoneStep step;
    step.phone = std::move(phone);
    step.busy = busy;
    step.waitlist = std::move(waitlist);
    step.error = std::move(error);
    return step;
}

// The step with the text that names the missing or locked keyring, not busy.
AuthPhoneStep keyringStep(const AuthPhoneStep& base, bool locked) {
    AuthPhoneStep step = base;
    step.busy = false;
    step.error = uiText(locked ? keyringLockedText : keyringMissingText);
    return step;
}

// False (after showing why) when the platform has no secure store for the tokens or it stayed
// locked: nothing is sent to the server then, and the same button tries again.
QCoro::Task<bool> secureStoreWorks(std::shared_ptr<SecureSessionStore> store, bool* locked) {
    try {
        // The token itself is not used; the read only shows whether the store answers. A read that
        // finds no token still passes, as only an exception counts as failure.
        co_await store->readRefreshToken();
    } catch (const SecureStoreLockedError&) {
        *locked = true;
        co_return false;
    } catch (const SecureStoreError&) {
        *locked = false;
        co_return false;
    }
    co_return true;
}

// Clears a flag on every way out of a coroutine.
struct FlagReset {
    bool& flag;
    ~FlagReset() { flag = false; }
};

}  // namespace

struct AuthController::Services {
    std::shared_ptr<SecureSessionStore> store;
    std::shared_ptr<SettingsStore> settings;
    std::shared_ptr<AuthApi> api;
};

AuthState AuthController::build(Ref& ref) {
    container_ = &ref.container();
    if (!restoreScheduled_) {
        restoreScheduled_ = true;
        // Started after the build, so the first state is in place when the restore publishes.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak = weak_from_this()] {
                // The queued call may run after the controller is gone or unmounted. The weak
                // pointer does not prolong its life, and in both cases nothing starts.
                if (auto self = weak.lock(); self && self->mounted()) spawn(self->restoreSession(), kSessionSource);
            },
            Qt::QueuedConnection);
    }
    return AuthStarting{};
}

AuthController::Services AuthController::services() const {
    return Services{container_->read(secureSessionStoreProvider), container_->read(settingsStoreProvider),
                    container_->read(authApiProvider)};
}

// State changes after build() go through here, so clearing the stored identity on a phone step
// covers each path that leads to one. The key check avoids a settings write when there is nothing
// to clear.
void AuthController::publish(AuthState next) {
    if (!mounted()) return;
    if (phoneStepOf(next)) {
        // Whoever signs in next must not open the previous user's data.
        std::shared_ptr<SettingsStore> settings = container_->read(settingsStoreProvider);
        if (settings->containsKey(QLatin1String(settings_keys::identity)))
            spawn(saveIdentity(settings, std::nullopt), kSessionSource);
    }
    setState(std::move(next));
}

void AuthController::publishPhoneStep(AuthPhoneStep next) {
    if (!mounted() || signedInOf(state())) return;
    publish(std::move(next));
}

QCoro::Task<> AuthController::restoreSession() {
    const auto self = shared_from_this();
    const Services s = services();
    // The fallback for the ways out that set nothing else: a refresh that brought no tokens, and
    // the catch-all below. Either way the flow starts over at phone entry.
    AuthState settled = AuthPhoneStep::empty();
    try {
        const std::optional<QString> access = co_await s.store->readAccessToken();
        if (access && !access->isEmpty()) {
            settled = AuthSignedIn{false};
        } else if (co_await refreshSession()) {
            settled = AuthSignedIn{false};
        }
    } catch (const SecureStoreLockedError&) {
        // Not signed out: the tokens and the identity stay for the next unlock.
        qCWarning(lcAccount) << "the secure store stayed locked";
        settled = AuthStoreLocked{};
    } catch (const SecureStoreError&) {
        qCWarning(lcAccount) << "no secure store to read the session from";
        settled = keyringStep(AuthPhoneStep::empty(), false);
    } catch (...) {
        qCWarning(lcAccount) << "restoring the session failed:" << describeError(std::current_exception());
    }
    // Another path may have settled the state meanwhile (a sign-in, a sign-out).
    if (mounted() && (isStarting(state()) || storeLockedOf(state()))) publish(std::move(settled));
}

QCoro::Task<> AuthController::retryRestore() {
    const AuthStoreLocked* locked = storeLockedOf(state());
    if (!locked || locked->busy) co_return;
    const auto self = shared_from_this();
    container_->read(keyringStatusProvider)->tryAgain();
    // The busy state blocks a second press and is still AuthStoreLocked, so restoreSession()
    // accepts it when it checks whether it may publish. The pointer locked refers to the old state
    // and must not be read after this line.
    publish(AuthStoreLocked{true});
    co_await restoreSession();
}

QCoro::Task<QString> AuthController::getAccessToken(bool forceRefresh) {
    const auto self = shared_from_this();
    const Services s = services();
    if (!forceRefresh) {
        const std::optional<QString> stored = co_await s.store->readAccessToken();
        if (stored && !stored->isEmpty()) co_return *stored;
    }
    // If this moves during the refresh, the refusal belongs to a session already replaced or
    // ended, and the current one must stay.
    const std::uint64_t epoch = sessionEpoch_;
    // Calls runRefresh() rather than refreshSession(), because only a refusal may end the session.
    // The outcomes busy, noToken and failed go straight to the 401 below and leave the user signed
    // in.
    const Refresh outcome = co_await runRefresh();
    if (outcome == Refresh::refreshed) {
        const std::optional<QString> fresh = co_await s.store->readAccessToken();
        if (fresh && !fresh->isEmpty()) co_return *fresh;
    } else if (outcome == Refresh::refused && sessionEpoch_ == epoch) {
        // The server no longer knows this session: show sign-in now rather than a signed-in screen
        // whose requests can never succeed.
        co_await endSession();
    }
    throw data::ApiException(401, QStringLiteral("unauthorized"), uiText(session_text::signInAgain));
}

QCoro::Task<bool> AuthController::refreshSession() {
    const Refresh outcome = co_await runRefresh();
    co_return outcome == Refresh::refreshed;
}

QCoro::Task<AuthController::Refresh> AuthController::runRefresh() {
    // The check and the set have no wait between them, so on the event loop two callers cannot
    // both get through. The busy return also comes before FlagReset exists, so it does not clear
    // the running refresh's flag.
    if (refreshing_) co_return Refresh::busy;
    refreshing_ = true;  // before the first wait
    const auto self = shared_from_this();
    // Declared after self, so it is destroyed first and writes the flag while the controller is
    // still alive.
    const FlagReset reset{refreshing_};
    const std::uint64_t epoch = sessionEpoch_;
    const Services s = services();

    const std::optional<QString> refreshToken = co_await s.store->readRefreshToken();
    if (!refreshToken || refreshToken->isEmpty()) co_return Refresh::noToken;
    Session session;
    bool refused = false;
    try {
        session = co_await s.api->refresh(*refreshToken);
    } catch (const data::ApiException& e) {
        // Only 400 and 401 count as a refusal. A 503, for example, gives failed and leaves the
        // tokens for a later try.
        if (e.status() != 400 && e.status() != 401) co_return Refresh::failed;
        // Only noted here, because co_await is not allowed inside a catch handler; the deletion
        // follows below.
        refused = true;
    }
    if (refused) {
        // With a moved epoch the store may already hold a newer sign-in's tokens, which this old
        // refusal must not delete.
        if (sessionEpoch_ == epoch) {
            qCInfo(lcAccount) << "the refresh token was refused; tokens deleted";
            co_await s.store->deleteTokens();
        }
        co_return Refresh::refused;
    }
    // A sign-out (or another sign-in) while the refresh ran wins: these tokens are dropped.
    if (sessionEpoch_ != epoch) co_return Refresh::failed;
    co_await s.store->saveTokens(session.accessToken, session.refreshToken);
    // A sign-out queued behind the save deletes what it wrote.
    if (sessionEpoch_ != epoch) co_return Refresh::failed;
    if (const auto identity = session.identity()) co_await saveIdentity(s.settings, identity);
    co_return Refresh::refreshed;
}

QCoro::Task<> AuthController::handleUnauthorized() {
    // A 401 that arrives while a refresh is under way is left to that refresh; reacting to it
    // could sign the user out although new tokens are coming.
    if (refreshing_) co_return;
    const auto self = shared_from_this();
    const std::uint64_t epoch = sessionEpoch_;
    bool refreshed = false;
    std::exception_ptr failure;
    try {
        refreshed = co_await refreshSession();
    } catch (...) {
        failure = std::current_exception();  // a refresh that fails for any reason signs out
    }
    // If the epoch is 3 before the refresh and the user signs out during it, it becomes 4. The
    // values differ, so no second sign-out runs and no session-ended notice replaces the plain
    // phone step.
    if (!refreshed && sessionEpoch_ == epoch) co_await signOutAfterUnauthorized();
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> AuthController::signOutAfterUnauthorized() {
    // Already signed out (a 401 of the phone flow itself): clear what is stored but keep the step and
    // the text the flow shows.
    if (mounted() && phoneStepOf(state())) {
        const auto self = shared_from_this();
        ++sessionEpoch_;
        const Services s = services();
        co_await s.store->deleteTokens();
        const std::optional<SessionIdentity> none;
        co_await saveIdentity(s.settings, none);
        co_return;
    }
    co_await endSession();
}

QCoro::Task<> AuthController::endSession() {
    if (!mounted() || !signedInOf(state())) co_return;
    qCInfo(lcAccount) << "the session has ended; back to sign-in";
    co_await signOutWith(uiText(session_text::sessionEnded));
}

QCoro::Task<> AuthController::signOut() { co_await signOutWith(std::nullopt); }

QCoro::Task<> AuthController::signOutWith(std::optional<QString> notice) {
    const auto self = shared_from_this();
    // Moved before the first wait: a refresh in progress compares its saved epoch and drops its
    // tokens, instead of storing them again after the deletion.
    ++sessionEpoch_;
    const Services s = services();
    std::exception_ptr failure;
    try {
        co_await s.store->deleteTokens();
    } catch (...) {
        // Kept until the end, so that a store that fails to delete still lets the identity be
        // cleared and the sign-in step be published before the caller gets the error.
        failure = std::current_exception();
    }
    const std::optional<SessionIdentity> none;
    co_await saveIdentity(s.settings, none);
    AuthPhoneStep step = AuthPhoneStep::empty();
    step.error = std::move(notice);
    // Uses publish() and not publishPhoneStep(), which would drop the step while the state is
    // still signed in.
    publish(std::move(step));
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> AuthController::completeSignIn(Session session) {
    const auto self = shared_from_this();
    ++sessionEpoch_;
    const Services s = services();
    // Tokens first, state last: if the save throws, this call does not publish the signed-in
    // state, and verifyCode() turns a store error into the keyring text.
    co_await s.store->saveTokens(session.accessToken, session.refreshToken);
    if (const auto identity = session.identity()) co_await saveIdentity(s.settings, identity);
    publish(AuthSignedIn{session.isNew});
}

void AuthController::finishProfileSetup() {
    if (signedInOf(state())) publish(AuthSignedIn{false});
}

QCoro::Task<> AuthController::startPhoneSignIn(QString raw, bool sms) {
    const auto self = shared_from_this();
    const std::optional<QString> phone = normalizeRuPhone(raw);
    if (!phone) {
        publishPhoneStep(numberStep(std::nullopt, false, {}, uiText(session_text::badNumber)));
        co_return;
    }
    const Services s = services();
    publishPhoneStep(numberStep(phone, true));
    bool locked = false;
    container_->read(keyringStatusProvider)->tryAgain();
    if (!co_await secureStoreWorks(s.store, &locked)) {
        publishPhoneStep(keyringStep(numberStep(phone, false), locked));
        co_return;
    }
    try {
        const PhoneStart start = co_await s.api->startPhone(*phone, sms);
        AuthPhoneStep step = numberStep(phone, false);
        step.challengeId = start.challengeId;
        step.codeLength = start.codeLength;
        step.channel = start.channel;
        publishPhoneStep(std::move(step));
    } catch (const data::ApiException& e) {
        publishPhoneStep(numberStep(phone, false, {}, errorText(e)));
    }
}

QCoro::Task<> AuthController::verifyCode(QString code) {
    const AuthPhoneStep* current = phoneStepOf(state());
    if (!current || !current->challengeId) co_return;
    const auto self = shared_from_this();
    // A copy, because current points into the state that the next publish replaces.
    const AuthPhoneStep base = *current;
    const Services s = services();
    publishPhoneStep(stepWith(base, true));
    bool locked = false;
    container_->read(keyringStatusProvider)->tryAgain();
    if (!co_await secureStoreWorks(s.store, &locked)) {
        publishPhoneStep(keyringStep(stepWith(base, false), locked));
        co_return;
    }
    const QString trimmed = code.trimmed();
    SignInOutcome outcome;
    try {
        outcome = co_await s.api->verifyPhone(*base.challengeId, trimmed);
    } catch (const data::ApiException& e) {
        // The challenge is kept, so a rejected code leaves the user on code entry with the error
        // shown and free to try again.
        publishPhoneStep(stepWith(base, false, errorText(e)));
        co_return;
    }
    if (auto* session = std::get_if<Session>(&outcome)) {
        try {
            co_await completeSignIn(std::move(*session));
        } catch (const SecureStoreLockedError&) {
            publishPhoneStep(keyringStep(stepWith(base, false), true));
        } catch (const SecureStoreError&) {
            publishPhoneStep(keyringStep(stepWith(base, false), false));
        }
        co_return;
    }
    publishPhoneStep(numberStep(base.phone, false, std::get<WaitlistTicket>(outcome)));
}

QCoro::Task<> AuthController::recheckWaitlist() {
    const AuthPhoneStep* current = phoneStepOf(state());
    if (!current || !current->waitlist || current->busy) co_return;
    const auto self = shared_from_this();
    const AuthPhoneStep base = *current;
    const QString token = base.waitlist->waitlistToken;
    const Services s = services();
    // The ticket goes along in the busy step; without it the view would fall back to phone entry
    // during the request.
    publishPhoneStep(numberStep(base.phone, true, base.waitlist));
    try {
        const WaitlistTicket ticket = co_await s.api->waitlistStatus(token);
        if (!ticket.ready) {
            publishPhoneStep(numberStep(base.phone, false, ticket));
            co_return;
        }
        Session session = co_await s.api->claimWaitlist(token);
        co_await completeSignIn(std::move(session));
    } catch (const data::ApiException& e) {
        // A 401 drops the ticket and the number, which returns the flow to phone entry. Other
        // errors keep the old ticket, so the same check can be repeated.
        if (e.status() == 401)
            publishPhoneStep(numberStep(std::nullopt, false, {}, uiText(session_text::waitlistSignInAgain)));
        else
            publishPhoneStep(numberStep(base.phone, false, base.waitlist, errorText(e)));
    }
}

AuthPhoneStep AuthController::backToPhoneEntry() {
    const AuthPhoneStep empty = AuthPhoneStep::empty();
    publish(empty);
    return empty;
}

const NotifierProvider<AuthController> authControllerProvider(QStringLiteral("authControllerProvider"));

}  // namespace orvel::account
