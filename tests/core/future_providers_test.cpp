/*
 * Exercises providers whose value comes from a coroutine: their loading, data and error states,
 * and awaiting them from other code. Gates stand in for slow work, so each test picks the moment
 * and the order in which builds finish. A container holds the state of a provider, and a change in
 * something the provider watches starts a new build that supersedes the running one. The recurring
 * rule is that a late result of a superseded or disposed build changes nothing, while a waiting
 * reader gets the current build's result or an error.
 */
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <stdexcept>

#include "core/ProviderTestSupport.h"

namespace orvel::test {
namespace {

class Counter : public Notifier<int> {
public:
    int build(Ref&) override { return 0; }
};

using States = QStringList;

// Loading and error are ruled out first because value() throws in both states.
QString describe(const AsyncValue<int>& value) {
    if (value.isLoading()) return QStringLiteral("loading");
    if (value.hasError()) return QStringLiteral("error ") + describeError(value.error());
    return QStringLiteral("data %1").arg(value.value());
}

TEST_F(ProvidersTest, FutureGoesFromLoadingToDataOrError) {
    struct Case {
        const char* name;
        bool fails;
        States expected;
    };
    const Case cases[] = {
        {"data", false, {"loading", "data 4"}},
        {"error", true, {"loading", "error offline"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gate<int> gate;
        // The body suspends on the gate, so the provider stays loading until the test opens or
        // fails it.
        FutureProvider<int> remote("remote", [&](Ref&) -> QCoro::Task<int> { co_return co_await gate; });
        ProviderContainer container;
        States seen;
        auto sub = container.listen(
            remote, [&](const std::optional<AsyncValue<int>>&, const AsyncValue<int>& next) { seen << describe(next); },
            true);
        // The final true above makes the listener hear the current state at once, which is why
        // "loading" comes first in the expected states.
        const AsyncValue<int> pending = container.read(remote);
        EXPECT_TRUE(pending.isLoading());
        EXPECT_FALSE(pending.hasValue());
        EXPECT_EQ(pending.valueOrNull(), nullptr);
        EXPECT_THROW(pending.value(), std::logic_error);

        if (c.fails)
            gate.fail(std::make_exception_ptr(std::runtime_error("offline")));
        else
            gate.open(4);
        // Opening the gate resumes the body and notifies the listener within the same call, so no
        // event loop has to run here.
        EXPECT_EQ(seen, c.expected);
        const AsyncValue<int> settled = container.read(remote);
        EXPECT_EQ(settled.hasError(), c.fails);
        EXPECT_EQ(settled.hasValue(), !c.fails);
        if (c.fails) {
            // A failed build rethrows its own exception from value(), whereas a pending one throws
            // std::logic_error.
            EXPECT_THROW(settled.value(), std::runtime_error);
            EXPECT_EQ(settled.valueOrNull(), nullptr);
        } else {
            ASSERT_NE(settled.valueOrNull(), nullptr);
            EXPECT_EQ(*settled.valueOrNull(), 4);
            EXPECT_EQ(settled.error(), nullptr);
        }
    }
}

TEST_F(ProvidersTest, FutureDropsTheResultOfASupersededBuild) {
    NotifierProvider<Counter> query("query");
    // A gate is created on first use by either side. std::map keeps references to its elements
    // valid when others are added, so a suspended body can go on waiting on its gate.
    std::map<int, Gate<int>> gates;
    FutureProvider<int> search("search", [&](Ref& ref) -> QCoro::Task<int> {
        // The watch comes before the suspension, while the Ref still belongs to the current build.
        const int q = ref.watch(query);
        const int found = co_await gates[q];
        // The Ref of a superseded build refuses further use.
        if (!ref.mounted()) {
            EXPECT_THROW(ref.read(query), ProviderDisposedError);
            log << QStringLiteral("stale %1").arg(q);
        }
        co_return found;
    });
    ProviderContainer container;
    States seen;
    auto sub = container.listen(
        search, [&](const std::optional<AsyncValue<int>>&, const AsyncValue<int>& next) { seen << describe(next); });
    container.read(search);
    container.notifier(query).setState(1);
    gates[1].open(10);
    // The build for query 0 resumes last and returns 99, yet the state stays at 10 and the
    // listener hears nothing more.
    gates[0].open(99);
    EXPECT_EQ(describe(container.read(search)), "data 10");
    EXPECT_EQ(seen, States({"data 10"}));  // loading -> loading is no change
    EXPECT_EQ(log, QStringList({"stale 0"}));

    // A late result of the superseded build does not replace a pending one either.
    container.notifier(query).setState(2);
    container.notifier(query).setState(3);
    // Build 2 finishes while build 3 is pending. Accepting its 20 would show data for a query that
    // is no longer current.
    gates[2].open(20);
    EXPECT_TRUE(container.read(search).isLoading());
    gates[3].open(30);
    EXPECT_EQ(describe(container.read(search)), "data 30");
}

TEST_F(ProvidersTest, FutureThatCompletesAtOnceHasDataAtOnce) {
    int runs = 0;
    FutureProvider<int> ready("ready", [&](Ref&) -> QCoro::Task<int> {
        ++runs;
        co_return 3;
    });
    FutureProvider<int> remote("remote", [](Ref&) -> QCoro::Task<int> { throw std::runtime_error("not used"); });
    // The override supplies 8 without running the body, which would throw.
    ProviderContainer container({remote.overrideWithValue(8)});
    EXPECT_EQ(describe(container.read(ready)), "data 3");
    EXPECT_EQ(describe(container.read(remote)), "data 8");
    EXPECT_EQ(runs, 1);
}

TEST_F(ProvidersTest, AwaitingAFutureProvider) {
    Gate<int> gate;
    FutureProvider<int> repository("repository", [&](Ref&) -> QCoro::Task<int> { co_return co_await gate; });
    FutureProvider<int> broken("broken", [](Ref&) -> QCoro::Task<int> {
        throw std::runtime_error("no database");
        // This line is not reached, but co_return makes the lambda a coroutine, so the exception
        // is carried by the task instead of leaving the call itself.
        co_return 0;
    });
    int consumerRuns = 0;
    FutureProvider<int> consumer("consumer", [&](Ref& ref) -> QCoro::Task<int> {
        ++consumerRuns;
        // Watches the repository and waits for its value in one step: 41 from the gate becomes 42.
        co_return co_await ref.watchFuture(repository) + 1;
    });
    ProviderContainer container;

    std::optional<int> got;
    QString failure;
    // A coroutine lambda must outlive its run: keep the closure in a variable.
    auto await = [&]() -> QCoro::Task<> {
        got = co_await container.readFuture(repository);
        try {
            co_await container.readFuture(broken);
        } catch (const std::runtime_error& error) {
            failure = QString::fromUtf8(error.what());
        }
    };
    // Runs as far as the first await and stays suspended there until the gate opens.
    auto waiter = await();
    EXPECT_TRUE(container.read(consumer).isLoading());
    EXPECT_FALSE(got);
    gate.open(41);
    // The whole chain has run inside open(): the waiter got 41, went on to the broken provider and
    // caught its error.
    EXPECT_EQ(got, 41);
    EXPECT_EQ(failure, "no database");

    // The consumer follows the repository's builds, not the completion of its pending one.
    EXPECT_EQ(describe(container.read(consumer)), "data 42");
    EXPECT_EQ(consumerRuns, 1);
    // The consumer runs again within this call. The gate is already open, so the new repository
    // build gets 41 at once and the result is 42 again.
    container.invalidate(repository);
    EXPECT_EQ(consumerRuns, 2);
    EXPECT_EQ(describe(container.read(consumer)), "data 42");
}

TEST_F(ProvidersTest, AwaitingFollowsARebuildToItsResult) {
    struct Session {  // no operator==: every state counts as a change
        int user;
    };
    NotifierProvider<Counter> account("account");
    std::map<int, Gate<int>> gates;
    FutureProvider<Session> session("session", [&](Ref& ref) -> QCoro::Task<Session> {
        const int id = ref.watch(account);
        co_return Session{co_await gates[id]};
    });
    ProviderContainer container;
    std::optional<int> user;
    auto await = [&]() -> QCoro::Task<> { user = (co_await container.readFuture(session)).user; };
    auto waiter = await();
    container.notifier(account).setState(1);
    // The waiter began on the build for account 0, but that build has been superseded, so its 100
    // must not end the wait. The 200 of the current build does.
    gates[0].open(100);
    EXPECT_FALSE(user);
    gates[1].open(200);
    EXPECT_EQ(user, 200);
}

TEST_F(ProvidersTest, AwaitingOutlivesItsContainer) {
    Gate<int> gate;
    FutureProvider<int> slow("slow", [&](Ref&) -> QCoro::Task<int> { co_return co_await gate; });
    auto container = std::make_unique<ProviderContainer>();
    QString outcome;
    auto await = [&]() -> QCoro::Task<> {
        try {
            co_await container->readFuture(slow);
            outcome = "value";
        } catch (const ProviderDisposedError&) {
            outcome = "disposed";
        }
    };
    auto waiter = await();
    container.reset();
    // Destroying the container does not resume the waiter on the spot; it gets
    // ProviderDisposedError once events are processed.
    EXPECT_TRUE(outcome.isEmpty());
    drainEvents();
    EXPECT_EQ(outcome, "disposed");
    // The body's late completion finds its build gone and changes nothing.
    gate.open(1);
    EXPECT_EQ(outcome, "disposed");
}

TEST_F(ProvidersTest, FutureFamilyMembersKeepTheirArgumentWhileRunning) {
    std::map<QString, Gate<int>> gates;
    FutureProviderFamily<QString, QString> verdict("verdict",
                                                   [&](Ref& ref, const QString& key) -> QCoro::Task<QString> {
                                                       // Registered before the suspension, so the disposal
                                                       // is logged even though the body has not finished.
                                                       ref.onDispose([this, key] { log << "disposed " + key; });
                                                       // The key is a reference and is used again after
                                                       // this suspension, so the family has to keep the
                                                       // argument alive until the body ends, even past the
                                                       // member's disposal.
                                                       const int score = co_await gates[key];
                                                       co_return key + ':' + QString::number(score);
                                                   });
    auto transient = verdict.autoDispose();
    EXPECT_EQ(verdict(QStringLiteral("m1")).name(), "verdict(m1)");
    ProviderContainer container;
    std::vector<QString> heard;
    auto sub = container.listen(verdict(QStringLiteral("m1")),
                                [&](const std::optional<AsyncValue<QString>>&, const AsyncValue<QString>& next) {
                                    if (next.hasValue()) heard.push_back(next.value());
                                });
    // A plain read leaves no listener behind, so the auto-disposing member goes away once events
    // are processed. The member m1 is kept and listened to.
    container.read(transient(QStringLiteral("m2")));
    drainEvents();
    // Disposed while loading: its body still finishes with a valid argument, and the result is dropped.
    EXPECT_EQ(log, QStringList({"disposed m2"}));
    EXPECT_FALSE(container.exists(transient(QStringLiteral("m2"))));
    gates[QStringLiteral("m2")].open(2);
    gates[QStringLiteral("m1")].open(1);
    EXPECT_EQ(heard, std::vector<QString>({QStringLiteral("m1:1")}));
}

}  // namespace
}  // namespace orvel::test
