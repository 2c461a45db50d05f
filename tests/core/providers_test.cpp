/*
 * Pins down the rules of the provider graph: a value is built on first use, kept per container,
 * rebuilt when something it watches changes, and disposed in a fixed order. The tests declare
 * provider handles, read or listen to them through a ProviderContainer, change the state of a
 * notifier and then compare run counts, heard values or log entries. The fixture's log takes what
 * bodies and dispose callbacks write, and its escaped list takes errors from rebuilds that no
 * reader was there to catch. Automatic disposal happens only in the event loop, which is why some
 * checks come after drainEvents().
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <thread>

#include "core/ProviderTestSupport.h"

namespace orvel::test {
namespace {

class CounterNotifier : public Notifier<int> {
public:
    explicit CounterNotifier(int start = 0) : start_(start) {}
    // Returns the start value on each build, so a rebuild puts the state back to it and forgets
    // what increment() reached.
    int build(Ref&) override {
        ++builds;
        return start_;
    }
    // Goes through setState(), which is what lets watchers and listeners hear of the change.
    void increment() { setState(state() + 1); }
    int builds = 0;

private:
    int start_;
};

struct Store {
    QString origin;
};

TEST_F(ProvidersTest, BuildsLazilyOnceAndKeepsTheValueWhileUnobserved) {
    int runs = 0;
    // Only the first run gives 42; a second would give 84, so the value itself would betray a
    // rebuild.
    Provider<int> answer("answer", [&](Ref&) { return ++runs * 42; });
    ProviderContainer container;
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(container.exists(answer));

    EXPECT_EQ(container.read(answer), 42);
    EXPECT_EQ(container.read(answer), 42);
    // Gives a delayed disposal the chance to happen. A plain provider without observers has to
    // survive it.
    drainEvents();
    EXPECT_EQ(container.read(answer), 42);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(container.exists(answer));

    // A copy of a provider handle is the same provider.
    Provider<int> copy = answer;
    EXPECT_EQ(container.read(copy), 42);
    EXPECT_EQ(runs, 1);
}

TEST_F(ProvidersTest, OverridesReplaceBodiesPerContainer) {
    int storeBodyRuns = 0;
    // The body counts its runs and throws, so an override that ran it as well as replacing it
    // would show at once.
    Provider<std::shared_ptr<Store>> settingsStore("settingsStore", [&](Ref&) -> std::shared_ptr<Store> {
        ++storeBodyRuns;
        throw std::logic_error("SettingsStore задаётся в main()");
    });
    Provider<std::shared_ptr<Store>> reporter("crashReporter",
                                              [](Ref&) { return std::make_shared<Store>(Store{"own body"}); });
    Provider<QString> origin("origin", [&](Ref& ref) { return ref.watch(settingsStore)->origin; });
    NotifierProvider<CounterNotifier> counter("counter");

    auto injected = std::make_shared<Store>(Store{"main"});
    ProviderContainer started({settingsStore.overrideWithValue(injected),
                               counter.overrideWith([] { return std::make_shared<CounterNotifier>(10); })});
    EXPECT_EQ(started.read(settingsStore), injected);
    // This provider has no override of its own; the injected store reaches it through its watch.
    EXPECT_EQ(started.read(origin), "main");
    EXPECT_EQ(started.read(reporter)->origin, "own body");
    EXPECT_EQ(started.read(counter), 10);
    EXPECT_EQ(storeBodyRuns, 0);

    // Overrides belong to the container they were given to. This one has none, so the throwing
    // body runs and the counter starts at 0 instead of 10.
    ProviderContainer bare;
    try {
        bare.read(settingsStore);
        ADD_FAILURE() << "the body should have thrown";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "SettingsStore задаётся в main()");
    }
    EXPECT_EQ(bare.read(reporter)->origin, "own body");
    EXPECT_EQ(bare.read(counter), 0);

    ProviderContainer replaced({origin.overrideWith([](Ref&) { return QStringLiteral("replaced"); })});
    EXPECT_EQ(replaced.read(origin), "replaced");

    // With two overrides for one provider it would be unclear which one holds, so the constructor
    // refuses the pair.
    EXPECT_THROW(
        ProviderContainer({settingsStore.overrideWithValue(injected), settingsStore.overrideWithValue(nullptr)}),
        std::invalid_argument);
}

TEST_F(ProvidersTest, WatcherRebuildsAfterDisposingItsPreviousBuild) {
    NotifierProvider<CounterNotifier> source("source");
    int readerRuns = 0;
    Provider<int> doubled("doubled", [&](Ref& ref) {
        const int value = ref.watch(source);
        log << QStringLiteral("build %1").arg(value);
        // The value is captured by copy, so the entry names the build being disposed and not the
        // one that replaces it.
        ref.onDispose([this, value] { log << QStringLiteral("dispose %1").arg(value); });
        return value * 2;
    });
    Provider<int> reader("reader", [&](Ref& ref) {
        ++readerRuns;
        return ref.read(source);
    });
    ProviderContainer container;
    EXPECT_EQ(container.read(doubled), 0);
    EXPECT_EQ(container.read(reader), 0);

    container.notifier(source).increment();
    // The rebuild is finished when increment() returns: the log already holds it, before anyone
    // reads the value again and without a listener.
    EXPECT_EQ(log, QStringList({"build 0", "dispose 0", "build 1"}));
    EXPECT_EQ(container.read(doubled), 2);
    // read() makes no dependency.
    EXPECT_EQ(container.read(reader), 0);
    EXPECT_EQ(readerRuns, 1);

    // An equal state changes nothing.
    container.notifier(source).setState(1);
    EXPECT_EQ(log.size(), 3);

    // Invalidation rebuilds at once although the source did not change, hence a second "build 1".
    container.invalidate(doubled);
    EXPECT_EQ(log, QStringList({"build 0", "dispose 0", "build 1", "dispose 1", "build 1"}));
    EXPECT_EQ(container.refresh(doubled), 2);
    // The refresh adds one disposal and one build to the five entries above.
    EXPECT_EQ(log.size(), 7);
}

TEST_F(ProvidersTest, DiamondRecomputesOncePerChangeAndNeverSeesMixedValues) {
    NotifierProvider<CounterNotifier> source("source");
    Provider<int> twice("twice", [&](Ref& ref) { return ref.watch(source) * 2; });
    Provider<int> thrice("thrice", [&](Ref& ref) { return ref.watch(source) * 3; });
    int sumRuns = 0;
    Provider<int> sum("sum", [&](Ref& ref) {
        ++sumRuns;
        const int a = ref.watch(twice);
        const int b = ref.watch(thrice);
        // With the source at 5 the parts are 10 and 15, and 10 * 3 equals 15 * 2. Had the sum run
        // after only the first part was updated, it would compare 30 with 0.
        EXPECT_EQ(a * 3, b * 2) << "sum saw values of two different source states";
        return a + b;
    });
    ProviderContainer container;
    std::vector<std::pair<std::optional<int>, int>> heard;
    auto subscription = container.listen(sum, [&](const std::optional<int>& previous, const int& next) {
        // A listener is called once the graph has settled, so reading the provider from inside it
        // gives the value just reported.
        EXPECT_EQ(container.read(sum), next);
        heard.emplace_back(previous, next);
    });
    EXPECT_EQ(sumRuns, 1);

    container.notifier(source).setState(5);
    EXPECT_EQ(sumRuns, 2);
    // The first value is 0 + 0 and the next 10 + 15 = 25. The first is not reported as a change;
    // it only appears as the previous value.
    EXPECT_EQ(heard, (std::vector<std::pair<std::optional<int>, int>>{{0, 25}}));

    // Two changes made together (from one listener) reach a provider watching both once.
    NotifierProvider<CounterNotifier> trigger("trigger");
    NotifierProvider<CounterNotifier> other("other");
    int pairRuns = 0;
    Provider<int> pair("pair", [&](Ref& ref) {
        ++pairRuns;
        return ref.watch(source) + ref.watch(other);
    });
    auto follow = container.listen(trigger, [&](const std::optional<int>&, const int& next) {
        container.notifier(source).setState(next * 100);
        container.notifier(other).setState(next);
    });
    EXPECT_EQ(container.read(pair), 5);
    // The listener sets the sources to 200 and 2. The pair goes from 5 + 0 straight to 202 in its
    // second run; a third would mean it had seen 200 + 0 in between. The sum becomes 400 + 600 =
    // 1000.
    container.notifier(trigger).setState(2);
    EXPECT_EQ(container.read(pair), 202);
    EXPECT_EQ(pairRuns, 2);
    EXPECT_EQ(heard.back(), (std::pair<std::optional<int>, int>{25, 1000}));
}

TEST_F(ProvidersTest, UnchangedValueStopsPropagation) {
    NotifierProvider<CounterNotifier> source("source");
    // The states 0, 2 and 4 all give false here, so the label that watches this result does not
    // run again. Only 5 changes it to true and causes the second run.
    Provider<bool> odd("odd", [&](Ref& ref) { return ref.watch(source) % 2 == 1; });
    int consumerRuns = 0;
    Provider<QString> label("label", [&](Ref& ref) {
        ++consumerRuns;
        return ref.watch(odd) ? QStringLiteral("odd") : QStringLiteral("even");
    });
    ProviderContainer container;
    EXPECT_EQ(container.read(label), "even");
    container.notifier(source).setState(2);
    container.notifier(source).setState(4);
    EXPECT_EQ(consumerRuns, 1);
    container.notifier(source).setState(5);
    EXPECT_EQ(container.read(label), "odd");
    EXPECT_EQ(consumerRuns, 2);
}

TEST_F(ProvidersTest, ListenReportsPreviousAndNextValues) {
    NotifierProvider<CounterNotifier> source("source");
    Provider<int> tenfold("tenfold", [&](Ref& ref) { return ref.watch(source) * 10; });
    auto container = std::make_unique<ProviderContainer>();
    using Call = std::pair<std::optional<int>, int>;
    std::vector<Call> quiet, eager, derived;
    auto record = [](std::vector<Call>& into) {
        // The parameter is itself a reference, so the returned listener refers to the caller's
        // vector and stays usable after record() has returned.
        return [&into](const std::optional<int>& previous, const int& next) { into.emplace_back(previous, next); };
    };
    auto quietSub = container->listen(source, record(quiet));
    // The last argument asks for a call at once with the current value. Nothing came before it, so
    // the previous value is empty.
    auto eagerSub = container->listen(source, record(eager), true);
    auto derivedSub = container->listen(tenfold, record(derived));
    EXPECT_TRUE(quiet.empty());
    EXPECT_EQ(eager, std::vector<Call>({{std::nullopt, 0}}));

    container->notifier(source).increment();
    container->notifier(source).increment();
    EXPECT_EQ(quiet, std::vector<Call>({{0, 1}, {1, 2}}));
    EXPECT_EQ(eager, std::vector<Call>({{std::nullopt, 0}, {0, 1}, {1, 2}}));
    EXPECT_EQ(derived, std::vector<Call>({{0, 10}, {10, 20}}));

    // Closing one subscription leaves others to the same provider running: after the next
    // increment this vector still has two calls and the eager one has four.
    quietSub.close();
    EXPECT_FALSE(quietSub.isActive());
    container->notifier(source).increment();
    EXPECT_EQ(quiet.size(), 2u);
    EXPECT_EQ(eager.size(), 4u);

    // A subscription may outlive its container.
    container.reset();
    EXPECT_FALSE(eagerSub.isActive());
    // The container has already ended this subscription, so closing it again has to be a call
    // without effect.
    eagerSub.close();
}

TEST_F(ProvidersTest, RefListenEndsWithItsBuild) {
    NotifierProvider<CounterNotifier> source("source");
    NotifierProvider<CounterNotifier> generation("generation");
    std::vector<int> heard;
    Provider<int> watcher("watcher", [&](Ref& ref) {
        const int gen = ref.watch(generation);
        // The listener belongs to the build that made it. With generation 0 the source's 1 is
        // heard as 1. Generation 1 rebuilds and replaces the listener, so the source's 2 is heard
        // once, as 102. A listener left from the first build would add a plain 2.
        ref.listen(source,
                   [&heard, gen](const std::optional<int>&, const int& next) { heard.push_back(gen * 100 + next); });
        return gen;
    });
    ProviderContainer container;
    container.read(watcher);
    container.notifier(source).setState(1);
    container.notifier(generation).setState(1);
    container.notifier(source).setState(2);
    EXPECT_EQ(heard, std::vector<int>({1, 102}));
}

TEST_F(ProvidersTest, NotifierStateRules) {
    Provider<int> base("base", [](Ref&) { return 7; });
    NotifierProvider<CounterNotifier> trigger("trigger");

    // Tries from inside build() what a notifier may do there. The state cannot be read before the
    // first build has finished, later it is the one being replaced, and setting it during a build
    // is refused.
    struct Probe : Notifier<int> {
        int build(Ref& ref) override {
            // Nothing uses the value; the watch is there so that a change of the trigger rebuilds
            // this notifier.
            ref.watch(trigger);
            try {
                previous = state();
            } catch (const std::logic_error&) {
                // Marks the first build, which has no earlier state. No state set in this test is
                // negative, so the mark cannot be mistaken for one.
                previous = -1;
            }
            EXPECT_THROW(setState(99), std::logic_error);
            return ref.read(base) + 1;
        }
        // Uses the notifier's own ref after build() has returned, from an ordinary method call.
        int fromRef() { return ref().read(base); }
        NotifierProvider<CounterNotifier>& trigger;
        Provider<int>& base;
        int previous = 0;
        Probe(NotifierProvider<CounterNotifier>& t, Provider<int>& b) : trigger(t), base(b) {}
    };
    // The notifier needs two constructor arguments, so the provider is given a factory that passes
    // them in.
    NotifierProvider<Probe> probe("probe", [&] { return std::make_shared<Probe>(trigger, base); });
    ProviderContainer container;
    Probe& first = container.notifier(probe);
    EXPECT_EQ(first.previous, -1);
    EXPECT_EQ(first.state(), 8);
    first.setState(20);
    // The change rebuilds the notifier. It finds the 20 set by hand as its previous state and
    // replaces it with 7 + 1 = 8.
    container.notifier(trigger).increment();
    // The rebuild runs on the same notifier and sees the state it replaces.
    EXPECT_EQ(&container.notifier(probe), &first);
    EXPECT_EQ(first.previous, 20);
    EXPECT_EQ(container.read(probe), 8);
    EXPECT_EQ(first.fromRef(), 7);

    // A state without operator== counts as changed on every set.
    struct Opaque {
        int n;
    };
    struct OpaqueNotifier : Notifier<Opaque> {
        Opaque build(Ref&) override { return {0}; }
    };
    NotifierProvider<OpaqueNotifier> opaque("opaque");
    int changes = 0;
    auto sub = container.listen(opaque, [&](const std::optional<Opaque>&, const Opaque&) { ++changes; });
    container.notifier(opaque).setState({0});
    container.notifier(opaque).setState({0});
    EXPECT_EQ(changes, 2);
}

TEST_F(ProvidersTest, FamilyGivesOneProviderPerArgument) {
    int runs = 0;
    ProviderFamily<QString, int> label("label", [&](Ref&, const int& n) {
        ++runs;
        return QStringLiteral("#%1").arg(n);
    });
    ProviderFamily<int, std::pair<QString, int>> score("score", [](Ref&, const std::pair<QString, int>& key) {
        return static_cast<int>(key.first.size()) * key.second;
    });
    ProviderFamily<int, QString> length("length", [](Ref&, const QString& s) { return static_cast<int>(s.size()); });

    // The override covers one member of the family. Arguments 1 and 2 still use the shared body,
    // so two runs are counted below: one for each argument, although 1 is read twice.
    ProviderContainer container({label(9).overrideWithValue(QStringLiteral("nine"))});
    EXPECT_EQ(container.read(label(1)), "#1");
    // The family is asked for the member anew, yet an equal argument leads to the value already
    // built.
    EXPECT_EQ(container.read(label(1)), "#1");
    EXPECT_EQ(container.read(label(2)), "#2");
    EXPECT_EQ(container.read(label(9)), "nine");
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(label(3).name(), "label(3)");
    // The keys here differ in one half of the pair only and still name separate members: 2 * 5 =
    // 10 and 3 * 5 = 15.
    EXPECT_EQ(container.read(score({"ab", 5})), 10);
    EXPECT_EQ(container.read(score({"abc", 5})), 15);
    EXPECT_EQ(container.read(length("hello")), 5);

    // Members are disposed one by one in an auto-dispose family.
    auto transient = label.autoDispose();
    // The listener keeps member 4 alive. Member 5 is only read, so it has no observer when the
    // event loop runs and is disposed.
    auto sub = container.listen(transient(4), [](const std::optional<QString>&, const QString&) {});
    container.read(transient(5));
    drainEvents();
    EXPECT_TRUE(container.exists(transient(4)));
    EXPECT_FALSE(container.exists(transient(5)));
}

TEST_F(ProvidersTest, AutoDisposeWaitsForTheLastObserverAndTheEventLoop) {
    int runs = 0;
    Provider<int> session = Provider<int>("session", [&](Ref& ref) {
                                const int n = ++runs;
                                // Each run carries its own number into the log, so the entries
                                // tell which of the successive sessions ended.
                                ref.onDispose([this, n] { log << QStringLiteral("session %1").arg(n); });
                                return n;
                            }).autoDispose();
    Provider<int> view = Provider<int>("view", [&](Ref& ref) {
                             ref.onDispose([this] { log << "view"; });
                             return ref.watch(session) * 10;
                         }).autoDispose();
    Provider<int> keeper("keeper", [&](Ref& ref) { return ref.watch(session); });
    EXPECT_TRUE(session.isAutoDispose());
    ProviderContainer container;

    auto noop = [](const std::optional<int>&, const int&) {};
    auto first = container.listen(view, noop);
    auto second = container.listen(view, noop);
    // One of two listeners leaves, and the other alone is enough to keep the view through the
    // event loop.
    first.close();
    drainEvents();
    EXPECT_TRUE(container.exists(view));

    // The check waits for the event loop, so observing again at once keeps the value.
    second.close();
    auto again = container.listen(view, noop);
    drainEvents();
    EXPECT_TRUE(container.exists(view));
    EXPECT_TRUE(log.isEmpty());

    // The last observer goes: the view, then what only it watched.
    again.close();
    EXPECT_TRUE(container.exists(view));
    drainEvents();
    EXPECT_FALSE(container.exists(view));
    EXPECT_FALSE(container.exists(session));
    // Disposing the view takes away the last watcher of the session, which then goes too within
    // the same drainEvents() call.
    EXPECT_EQ(log, QStringList({"view", "session 1"}));

    // A read-only use is disposed too; a plain watcher keeps an auto-dispose provider alive.
    EXPECT_EQ(container.read(session), 2);
    drainEvents();
    EXPECT_FALSE(container.exists(session));
    EXPECT_EQ(container.read(keeper), 3);
    drainEvents();
    EXPECT_TRUE(container.exists(session));
    EXPECT_EQ(log, QStringList({"view", "session 1", "session 2"}));
}

TEST_F(ProvidersTest, CyclesFailWithTheChain) {
    struct Case {
        const char* name;
        bool readInsteadOfWatch;
    };
    for (const Case& c : {Case{"watch", false}, Case{"read", true}}) {
        SCOPED_TRACE(c.name);
        // Held by pointer because the first body has to refer to it before it exists. Bodies run
        // only on a read, and by then the pointer is set.
        std::unique_ptr<Provider<int>> second;
        Provider<int> first("first",
                            [&](Ref& ref) { return c.readInsteadOfWatch ? ref.read(*second) : ref.watch(*second); });
        second = std::make_unique<Provider<int>>(
            "second", [&](Ref& ref) { return c.readInsteadOfWatch ? ref.read(first) : ref.watch(first); });
        Provider<int> healthy("healthy", [](Ref&) { return 1; });
        ProviderContainer container;
        try {
            container.read(first);
            ADD_FAILURE() << "no cycle error";
        } catch (const ProviderCycleError& error) {
            // The chain begins and ends with the provider that was reached twice.
            EXPECT_STREQ(error.what(), "provider cycle: first -> second -> first");
        }
        // A failed build leaves no entry for either provider, and the container still serves
        // others afterwards.
        EXPECT_FALSE(container.exists(first));
        EXPECT_FALSE(container.exists(*second));
        EXPECT_EQ(container.read(healthy), 1);
    }

    Provider<int> self("self", [&](Ref& ref) { return ref.read(self); });
    ProviderContainer container;
    EXPECT_THROW(container.read(self), ProviderCycleError);

    // A rebuild that closes a loop through providers already built fails too, without recursing forever.
    NotifierProvider<CounterNotifier> flag("flag");
    std::unique_ptr<Provider<int>> tail;
    // While the flag is 0 this body never reaches the tail, so both build: 1 here and 1 + 1 = 2
    // there. Setting the flag makes it watch the tail, which already watches it.
    Provider<int> head("head", [&](Ref& ref) { return ref.watch(flag) ? ref.watch(*tail) : 1; });
    tail = std::make_unique<Provider<int>>("tail", [&](Ref& ref) { return ref.watch(head) + 1; });
    EXPECT_EQ(container.read(*tail), 2);
    container.notifier(flag).setState(1);
    // The error arises in the rebuild that setState() sets off, where no reader waits for a value.
    // It is therefore recorded here and not thrown at the caller.
    ASSERT_EQ(escaped.size(), 1);
    EXPECT_EQ(escaped.front(), "provider cycle: head -> tail -> head");
    EXPECT_THROW(container.read(*tail), ProviderCycleError);
    // Clearing the flag opens the loop, and the same container gives 2 again without being made
    // anew.
    container.notifier(flag).setState(0);
    EXPECT_EQ(container.read(*tail), 2);
}

TEST_F(ProvidersTest, ThrowingBodyFailsTheReadAndIsTriedAgain) {
    bool failing = true;
    int runs = 0;
    Provider<int> flaky("flaky", [&](Ref& ref) {
        ++runs;
        // Registered before the throw, to show that the callbacks of a build that fails are run as
        // well.
        ref.onDispose([this] { log << "flaky disposed"; });
        if (failing) throw std::runtime_error("backend down");
        return 5;
    });
    Provider<int> left("left", [&](Ref& ref) { return ref.watch(flaky) + 1; });
    Provider<int> both("both", [&](Ref& ref) {
        int direct = -1;
        try {
            direct = ref.watch(flaky);
        } catch (const std::runtime_error&) {}
        // The direct failure was swallowed above, but the other provider depends on the same one
        // and fails too. The error comes out here without another attempt.
        return ref.watch(left) + direct;
    });
    ProviderContainer container;

    try {
        container.read(both);
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "backend down");
    }
    // Within one read a failing provider runs once; its dispose callbacks run at once.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(log, QStringList({"flaky disposed"}));
    EXPECT_FALSE(container.exists(flaky));

    // A failure is remembered only within one read. A new read tries the body again, which makes
    // it the second run.
    EXPECT_THROW(container.read(flaky), std::runtime_error);
    EXPECT_EQ(runs, 2);
    failing = false;
    // 5 + 1 through one path and 5 directly make 11, with a single further run of the shared
    // provider.
    EXPECT_EQ(container.read(both), 11);
    EXPECT_EQ(runs, 3);
    // Errors thrown to a reader are not reported here a second time.
    EXPECT_TRUE(escaped.isEmpty());
}

TEST_F(ProvidersTest, FailedRebuildIsReportedOnceAndRetriedOnTheNextChange) {
    NotifierProvider<CounterNotifier> source("source");
    Provider<int> even("even", [&](Ref& ref) {
        const int n = ref.watch(source);
        if (n % 2) throw std::invalid_argument("odd value");
        return n;
    });
    Provider<int> half("half", [&](Ref& ref) { return ref.watch(even) / 2; });
    // The product with 0 leaves the value alone and only adds a second path to the failing
    // provider, so that a doubled report would show.
    Provider<int> quarter("quarter", [&](Ref& ref) { return ref.watch(half) / 2 + ref.watch(even) * 0; });
    ProviderContainer container;
    std::vector<std::pair<std::optional<int>, int>> heard;
    auto sub = container.listen(
        quarter, [&](const std::optional<int>& previous, const int& next) { heard.emplace_back(previous, next); });
    // Three providers fail because of this one change. The setter still returns normally, and the
    // error is reported once.
    EXPECT_NO_THROW(container.notifier(source).setState(1));
    EXPECT_EQ(escaped, QStringList({"odd value"}));
    // Reading throws to the reader and adds no report, as the last check of this test confirms.
    EXPECT_THROW(container.read(quarter), std::invalid_argument);

    container.notifier(source).setState(8);
    EXPECT_EQ(container.read(quarter), 2);
    // 8 is halved to 4 and then to 2. The previous value is empty because the failed rebuild in
    // between left none; the failure itself was not heard as a change.
    EXPECT_EQ(heard, (std::vector<std::pair<std::optional<int>, int>>{{std::nullopt, 2}}));
    EXPECT_EQ(escaped.size(), 1);
}

TEST_F(ProvidersTest, DestructionDisposesDependentsBeforeDependencies) {
    // Wraps a body so that each disposal of its provider writes the name to the log. The body is
    // copied into the provider and outlives this helper's call.
    auto tracked = [this](const char* name, std::function<int(Ref&)> body) {
        return Provider<int>(name, [this, name, body](Ref& ref) {
            ref.onDispose([this, name] { log << name; });
            return body(ref);
        });
    };
    Provider<int> base = tracked("base", [](Ref&) { return 1; });
    Provider<int> middle = tracked("middle", [&](Ref& ref) { return ref.watch(base) + 1; });
    Provider<int> top = tracked("top", [&](Ref& ref) { return ref.watch(middle) + ref.watch(base); });
    Provider<int> lone = tracked("lone", [](Ref&) { return 0; });
    NotifierProvider<CounterNotifier> source("source");
    Provider<int> late = tracked("late", [&](Ref& ref) { return ref.watch(source); });
    {
        ProviderContainer container;
        container.read(base);
        container.read(late);
        container.read(top);
        container.read(lone);
        container.notifier(source).increment();
        // Rebuilt last, with an unchanged value: its dependents keep their builds and still go first.
        container.invalidate(base);
        // Drops the entries of the rebuilds above, so that only the container's destruction is
        // compared.
        log.clear();
    }
    // Otherwise the most recent build goes first.
    EXPECT_EQ(log, QStringList({"top", "middle", "base", "late", "lone"}));
}

TEST_F(ProvidersTest, UseFromAnotherThreadIsRefused) {
    Provider<int> value("value", [](Ref&) { return 1; });
    ProviderContainer container;
    bool refused = false;
    std::thread worker([&] {
        // Caught inside the worker, since an exception that leaves a thread's function ends the
        // whole program.
        try {
            container.read(value);
        } catch (const std::logic_error&) {
            refused = true;
        }
    });
    // Joining before the flag is read orders the two threads' accesses, so a plain bool is enough.
    worker.join();
    EXPECT_TRUE(refused);
    EXPECT_FALSE(container.exists(value));
}

// A view model that follows a provider for its own lifetime.
class CounterViewModel : public QObject {
public:
    CounterViewModel(ProviderContainer& container, const NotifierProvider<CounterNotifier>& counter, int& heard)
        : subscription_(container.listen(counter, [&heard](const std::optional<int>&, const int&) { ++heard; })) {}

private:
    // As a member it ends together with the view model, so the listener is not called once the
    // model is gone.
    ProviderSubscription subscription_;
};

TEST_F(ProvidersTest, ScopeReachesQmlObjectsAndSubscriptionsEndWithTheirOwners) {
    Provider<int> port("port", [](Ref&) { return 0; });
    NotifierProvider<CounterNotifier> counter("counter");
    QQmlEngine engine;
    ProviderScope scope({port.overrideWithValue(8443)});
    // Done before the object is created, so that an object made in this engine can be led back to
    // the scope through its context.
    scope.attachTo(engine.rootContext());
    QQmlComponent component(&engine);
    component.setData("import QtQml\nQtObject {}", QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();

    ProviderScope* found = ProviderScope::of(object.get());
    ASSERT_EQ(found, &scope);
    // The body would give 0, so 8443 shows that this is the container holding the override.
    EXPECT_EQ(found->container().read(port), 8443);
    // This object was not created by the engine and has no QML context, so no scope is found for
    // it.
    QObject outside;
    EXPECT_EQ(ProviderScope::of(&outside), nullptr);

    int heard = 0;
    auto model = std::make_unique<CounterViewModel>(scope.container(), counter, heard);
    scope.container().notifier(counter).increment();
    // The first increment was heard. The next comes after the model is destroyed and has to leave
    // the count at 1.
    model.reset();
    scope.container().notifier(counter).increment();
    EXPECT_EQ(heard, 1);
}

}  // namespace
}  // namespace orvel::test
