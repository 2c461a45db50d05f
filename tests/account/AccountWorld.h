/*
 * Gives account tests a provider container wired to test stores, a fake clock and a chosen server
 * mode. A test usually fills the stores and routes first, then calls start() or startSettled(),
 * and only then uses auth(), state() or barrier(), which all go through the current container. A
 * listener records the session states in `states`, from which signOuts() is computed, while
 * uncaught errors gather in `escaped`. The stores belong to the fixture and not to the container,
 * so what one start saved is there for the next.
 */
#pragma once

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "account/session/AuthController.h"
#include "account/session/SessionBinding.h"
#include "account/session/SessionStore.h"
#include "account/signin/AuthApiProvider.h"
#include "core/async/Spawn.h"
#include "core/providers/AppProviders.h"
#include "core/providers/ProviderScope.h"
#include "core/settings/SettingsStore.h"
#include "core/storage/PreferencesStore.h"
#include "core/text/AppStrings.h"
#include "data/NetFixture.h"
#include "data/net/ApiClient.h"
#include "data/net/ApiException.h"
#include "data/net/NetProviders.h"
#include "data/session/SessionProviders.h"
#include "data/tls/NetPolicy.h"
#include "data/tls/PinConfig.h"
#include "support/AwaitTask.h"
#include "support/BackendBarrier.h"
#include "support/BackendPins.h"
#include "support/FakeTime.h"
#include "support/InMemorySecureStore.h"
#include "support/QtPrinters.h"
#include "support/SettingsKit.h"
#include "support/TestBackend.h"

namespace orvel::account {

// Readable states in failure messages.
inline std::string describeState(const AuthState& state) {
    // The three other states are ruled out first, because std::get throws when the variant does
    // not hold a phone step. Optional parts are appended only when set: a step of code length 4 on
    // channel "sms" that is busy reads "phoneStep(len 4, sms, busy)".
    if (isStarting(state)) return "starting";
    if (const AuthSignedIn* s = signedInOf(state)) return s->isNew ? "signedIn(new)" : "signedIn";
    if (const AuthStoreLocked* l = storeLockedOf(state)) return l->busy ? "storeLocked(busy)" : "storeLocked";
    const AuthPhoneStep& p = std::get<AuthPhoneStep>(state);
    std::string out = "phoneStep(len " + std::to_string(p.codeLength) + ", " + p.channel.toStdString();
    if (p.phone) out += ", phone " + p.phone->toStdString();
    if (p.challengeId) out += ", challenge " + p.challengeId->toStdString();
    if (p.waitlist)
        out += ", waitlist " + std::to_string(p.waitlist->position) + "/" + std::to_string(p.waitlist->etaHours);
    if (p.busy) out += ", busy";
    if (p.error) out += ", error \"" + p.error->toStdString() + "\"";
    return out + ")";
}
// GoogleTest finds PrintTo by argument-dependent lookup, so it belongs in the namespace of the
// account states and not in the tests' one.
inline void PrintTo(const AuthState& state, std::ostream* os) { *os << describeState(state); }

}  // namespace orvel::account

namespace orvel::test {

using account::AuthController;
using account::AuthPhoneStep;
using account::AuthSignedIn;
using account::AuthState;

// A client of the test backend over the pinned TLS policy, with the bearer token "tok".
inline std::shared_ptr<data::ApiClient> backendClient(TestBackend& backend) {
    data::ApiClient::Options options;
    options.baseUrl = backend.httpsOrigin();
    // The lambda captures nothing, so its coroutine cannot be left with captures of a destroyed
    // closure.
    options.readAccessToken = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("tok"); };
    // The policy gets the same origin as the base URL; the two must agree for the pins to cover
    // the requests.
    options.httpClient = data::httpClientForPolicy(backendPins(), backend.httpsOrigin());
    return std::make_shared<data::ApiClient>(std::move(options));
}

// The account area over real parts: the HTTPS test backend (or demo mode), an in-memory secure store
// and a settings store on a temporary preferences file. start() again builds a new container over the
// same stores, as a new start of the program does.
class AccountWorld : public ::testing::Test {
protected:
    // `server` talks to the test backend, `demo` uses a default ServerConfig with no origin, and
    // `offline` has an origin that refuses connections.
    enum class Mode { server, demo, offline };

    void SetUp() override {
        account::installAccountSession();
        // The handler writes into this fixture, so TearDown must replace it before the fixture is
        // gone.
        setUncaughtErrorHandler([this](std::exception_ptr error, const QString&) { escaped << describeError(error); });
    }
    void TearDown() override {
        // The subscription is closed while its container still lives, and the raw container
        // pointer is cleared before the scope that owns the container is destroyed.
        subscription.close();
        container = nullptr;
        scope.reset();
        setUncaughtErrorHandler({});
        // The current strings are shared by the whole process, so a test that switched the
        // language would otherwise change the texts of the next one.
        AppStrings::setCurrent(AppStrings::russian());
    }

    data::ServerConfig configFor(Mode mode) const {
        if (mode == Mode::demo) return data::ServerConfig{};
        // Nothing listens on port 1: every request fails as "network".
        if (mode == Mode::offline) return data::ServerConfig::fromOrigin(QStringLiteral("https://127.0.0.1:1/"));
        return data::ServerConfig::fromOrigin(backend.httpsOrigin().toString());
    }

    // Builds the container and starts following the session state (which starts the restore).
    void start(Mode mode = Mode::server, std::vector<ProviderOverride> extra = {}) {
        // Drops the previous container in the same order as TearDown. Clearing `states` makes
        // signOuts() count from this start only; the stores are left as they are.
        subscription.close();
        container = nullptr;
        scope.reset();
        states.clear();
        std::vector<ProviderOverride> overrides{
            settingsStoreProvider.overrideWithValue(settings),
            data::serverConfigProvider.overrideWithValue(configFor(mode)),
            data::pinConfigProvider.overrideWithValue(backendPins()),
            data::secureStoreProvider.overrideWithValue(secureFront ? secureFront : secure),
            timersProvider.overrideWithValue(&time),
        };
        // The caller's overrides come after the fixed ones in the list.
        for (ProviderOverride& o : extra) overrides.push_back(std::move(o));
        scope = std::make_unique<ProviderScope>(std::move(overrides));
        container = &scope->container();
        subscription = container->listen(
            account::authControllerProvider,
            [this](const std::optional<AuthState>&, const AuthState& next) { states.push_back(next); }, true);
    }
    // Starts and waits until the restore has settled the state.
    void startSettled(Mode mode = Mode::server) {
        start(mode);
        // A failed ASSERT returns from this helper only; the calling test goes on unless it checks
        // for the failure itself.
        ASSERT_TRUE(spinUntil([&] { return !account::isStarting(state()); })) << "the restore never settled";
    }

    AuthController& auth() { return container->notifier(account::authControllerProvider); }
    AuthState state() { return container->read(account::authControllerProvider); }
    // Answers a copy of the phone step. In any other state it records a failure and returns a
    // default step, so the test continues and may report further mismatches.
    AuthPhoneStep phoneStep() {
        const AuthState s = state();
        if (const AuthPhoneStep* p = account::phoneStepOf(s)) return *p;
        ADD_FAILURE() << "not a phone step: " << account::describeState(s);
        return {};
    }
    // Counts entries into the phone step from another state. For starting, phone step, phone step
    // (busy), signed in, phone step the result is 2: leaving "starting" counts as well, a change
    // within the step does not. A phone step that is the first recorded state is not counted,
    // having nothing before it.
    int signOuts() const {
        int n = 0;
        for (std::size_t i = 1; i < states.size(); ++i)
            if (account::phoneStepOf(states[i]) && !account::phoneStepOf(states[i - 1])) ++n;
        return n;
    }

    // Writes straight into the in-memory store, past `secureFront`. A null argument leaves that
    // entry as it was and does not remove it.
    void storeTokens(const char* access, const char* refresh) {
        if (access)
            secure->entries.insert(QLatin1String(account::SecureSessionStore::accessKey), QLatin1String(access));
        if (refresh)
            secure->entries.insert(QLatin1String(account::SecureSessionStore::refreshKey), QLatin1String(refresh));
    }
    // A missing entry gives nullopt, which keeps it apart from a stored empty string.
    std::optional<QString> stored(const char* key) const {
        const auto it = secure->entries.constFind(QLatin1String(key));
        if (it == secure->entries.constEnd()) return std::nullopt;
        return *it;
    }
    std::optional<QString> storedAccess() const { return stored(account::SecureSessionStore::accessKey); }
    std::optional<QString> storedRefresh() const { return stored(account::SecureSessionStore::refreshKey); }
    void storeIdentity(const char* user, const char* device) {
        awaitTask(settings->saveIdentity(Identity{QLatin1String(user), QLatin1String(device)}));
    }

    QList<RecordedRequest> requestsTo(const char* path) { return backend.http().requestsTo(path); }
    // What the session's client sent before has reached the backend, and the answers are handled.
    void barrier() {
        const std::shared_ptr<data::ApiClient> client = container->read(data::apiClientProvider);
        // Reports a missing client as a test failure before it would be dereferenced below.
        ASSERT_TRUE(client) << "no client to pass a barrier through";
        passBackendBarrier(*client);
    }
    void route(const char* method, const char* path, TestResponse response) {
        backend.http().route(method, path, std::move(response));
    }
    static TestResponse sessionAnswer(const char* access, const char* refresh, TestJson extra = TestJson::object()) {
        TestJson body = {{"access_token", access}, {"refresh_token", refresh}};
        // Extra fields are assigned by key, so they add to the body or replace a token: an extra
        // "refresh_token" wins over the `refresh` argument.
        for (auto it = extra.begin(); it != extra.end(); ++it) body[it.key()] = it.value();
        return TestResponse::json(200, body);
    }

    TestBackend backend;
    QTemporaryDir dir;
    SettingsKit settingsKit;
    std::shared_ptr<SettingsStore> settings = settingsKit.store;
    std::shared_ptr<InMemorySecureStore> secure = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<SecureStore> secureFront;  // what the program reads through, when not `secure` itself
    // Declared before `scope` because the container is given its address; members are destroyed in
    // reverse order, so the clock outlives the scope.
    FakeTime time;
    std::unique_ptr<ProviderScope> scope;  // what QML screens find above them
    // Not owned: points into `scope`, and is null before start() and after TearDown.
    ProviderContainer* container = nullptr;
    ProviderSubscription subscription;
    std::vector<AuthState> states;
    QStringList escaped;
};

}  // namespace orvel::test
