// A large account against the demo: the same opening path (the store's file opened with its key
// and checked, the repository, the chat list's stream, the list's model) for the 2,000-message
// demo (six chats) and for a store of 1,000 chats and 100,000 messages, on the same warm file,
// opened five times each in turn (so that the rest of the machine weighs on both alike), each open's
// store closed before the next begins (a closing store's last work does not weigh on the next);
// fifteen opens each, since at load one open in three or four is slowed by a busy loop on its core
// and the middle of five still moved by half:
// - demo_ms, large_ms (the middle of the opens) and their ratio (goal 1.2): from the start of the opening to the chat
// list's
//   rows (*_store_ms: the part until the repository was there: the file keyed, read through and
//   checked, its schema and settings); demo_MiB, large_MiB: what the process grew by;
//   demo_rss_MiB, large_rss_MiB and rss_ratio (goal 1.2): the process's resident memory then;
//   demo_cpu_ms, large_cpu_ms: the processor time of the whole open, from its start until its
//   store has closed (its file check and every key derivation included, on any thread);
// - search_key_max_ms, search_key_median_ms (goal 8 ms): the chat list's search over the 1,000
//   chats answering each key of a name typed one key at a time;
// - the floor: the resident memory of the process with an empty window before anything else.

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include "EmptyWindowFloor.h"
#include "WindowBenchMain.h"
#include "chats/list/ChatListModel.h"
#include "chats/listing/ChatListProviders.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "core/providers/AppProviders.h"
#include "core/providers/ProviderScope.h"
#include "support/AwaitTask.h"
#include "support/FakeTime.h"
#include "support/InMemorySecureStore.h"
#include "support/SettingsKit.h"

using namespace orvel;
using orvel::bench::residentMiB;

namespace {

constexpr int kLargeChats = 1'000;
constexpr int kLargeMessages = 100'000;
constexpr int kDemoMessages = 2'000;
constexpr int kRounds = 15;

double floorRss = 0;

// One user's data folder: its key in the secure store, its file under the folder.
struct Account {
    QTemporaryDir dir;
    test::SettingsKit settings;
    std::shared_ptr<test::InMemorySecureStore> secure = std::make_shared<test::InMemorySecureStore>();
    test::FakeTime time{QDateTime::fromMSecsSinceEpoch(1'700'000'500'000)};

    std::unique_ptr<ProviderScope> scope() {
        chats::ChatRepositoryOpener opener = chats::makeChatRepositoryOpener(
            chats::StoreEnvironment{secure, [this] { return dir.path(); }, &time, &time});
        return std::make_unique<ProviderScope>(std::vector<ProviderOverride>{
            settings.override(),
            clockProvider.overrideWithValue(std::function<QDateTime()>([this] { return time.now(); })),
            timersProvider.overrideWithValue(&time),
            chats::chatRepositoryOpenerProvider.overrideWithValue(std::move(opener)),
        });
    }
};

// The demo as the program seeds it with 2,000 messages, and for the large account 994 chats more
// with the messages that make 100,000.
void prepare(Account& account, bool large) {
    qputenv("ORVEL_DEMO_MESSAGES", QByteArray::number(kDemoMessages));
    auto scope = account.scope();
    auto repo = test::awaitTask(scope->container().readFuture(chats::chatRepositoryProvider));
    if (large) {
        data::AppDatabase& d = repo->database();
        test::awaitTask(d.transaction([&d](data::DbSession& s) {
            const int chats = kLargeChats - int(s.count(d.chats));
            const int perChat = (kLargeMessages - int(s.count(d.messages))) / chats;
            for (int c = 0; c < chats; ++c) {
                const QString id = QStringLiteral("dm:p%1:me").arg(c);
                auto chat =
                    data::chatsCompanionForInsert(id, QStringLiteral("Человек %1").arg(c), data::ChatKind::personal);
                chat.peerId = QStringLiteral("p%1").arg(c);
                chat.lastText = QStringLiteral("Последнее сообщение %1").arg(c);
                chat.lastAt = std::optional<data::DbDateTime>(
                    data::DbDateTime::fromMillis(1'699'000'000'000 - qint64(c) * 60'000, false));
                chat.unread = c % 4;
                data::insertRow(s, d.chats, chat);
                for (int m = 0; m < perChat; ++m)
                    data::insertRow(s, d.messages,
                                    data::messagesCompanionForInsert(
                                        QStringLiteral("%1-%2").arg(id).arg(m), id,
                                        m % 3 ? chat.peerId.value().value() : QStringLiteral("me"),
                                        QStringLiteral("Сообщение %1 в чате %2").arg(m).arg(c),
                                        data::DbDateTime::fromMillis(1'698'000'000'000 + qint64(m) * 61'000, false),
                                        data::MessageStatus::read));
            }
        }));
    }
    std::weak_ptr<data::AppDatabase> held = repo->databaseHandle();
    repo.reset();
    scope.reset();
    test::spinUntil([&] { return held.expired(); }, 60'000);
}

// Runs the event loop until `done`, woken by each event (the store's answers come from its worker)
// rather than by a poll whose period would be the figure's resolution; false after `timeoutMs`.
bool runUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer wake;  // for the time limit when nothing else comes
    wake.start(50);
    while (!done()) {
        if (elapsed.elapsed() > timeoutMs) return false;
        QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The processor time of the whole process (every thread), in milliseconds.
double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Opened {
    double cpuStartMs = 0;
    double ms = 0;
    double storeMs = 0;  // until the repository was there
    double grownMiB = 0;
    double residentMiB = 0;
    std::unique_ptr<ProviderScope> scope;
    std::unique_ptr<chats::ChatListModel> model;
};

// From nothing to the chat list's rows.
Opened openToChatList(Account& account) {
    Opened out;
    const double before = residentMiB();
    out.cpuStartMs = processCpuMs();
    QElapsedTimer clock;
    clock.start();
    out.scope = account.scope();
    out.model = std::make_unique<chats::ChatListModel>();
    out.model->attach(out.scope->container());
    runUntil(
        [&] {
            if (out.storeMs == 0 && out.scope->container().read(chats::chatRepositoryProvider).hasValue())
                out.storeMs = double(clock.nsecsElapsed()) / 1e6;
            const auto list = out.scope->container().read(chats::chatListStreamProvider);
            return list.hasValue() && out.model->rowCount() > 1;
        },
        60'000);
    out.ms = double(clock.nsecsElapsed()) / 1e6;
    out.residentMiB = residentMiB();
    out.grownMiB = out.residentMiB - before;
    return out;
}

// Closes what an open built and waits until its store has closed: its worker and its file check
// have ended. Answers the processor time the open took until then.
double closeOpened(Opened& opened) {
    std::weak_ptr<data::AppDatabase> database;
    {
        // Held only while its handle is taken: the store closes once nothing holds the repository.
        const auto repository = opened.scope->container().read(chats::chatRepositoryProvider);
        if (const auto* held = repository.valueOrNull()) database = (*held)->databaseHandle();
    }
    opened.model.reset();
    opened.scope.reset();
    if (!runUntil([&] { return database.expired(); }, 60'000))
        std::fprintf(stderr, "the store of an open did not close\n");
    return processCpuMs() - opened.cpuStartMs;
}

}  // namespace

static void BM_LargeAccountOpensToChatList(benchmark::State& state) {
    Account demo;
    Account large;
    prepare(demo, false);
    prepare(large, true);
    std::vector<double> demoMs, largeMs, demoStoreMs, largeStoreMs, demoMiB, largeMiB, demoRss, largeRss, keyMs;
    std::vector<double> demoCpu, largeCpu;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            {
                Opened o = openToChatList(demo);
                demoMs.push_back(o.ms);
                demoStoreMs.push_back(o.storeMs);
                demoMiB.push_back(o.grownMiB);
                demoRss.push_back(o.residentMiB);
                demoCpu.push_back(closeOpened(o));
            }
            Opened o = openToChatList(large);
            largeMs.push_back(o.ms);
            largeStoreMs.push_back(o.storeMs);
            largeMiB.push_back(o.grownMiB);
            largeRss.push_back(o.residentMiB);
            if (round > 0) {
                largeCpu.push_back(closeOpened(o));
                continue;
            }
            o.model->toggleSearch();
            const QString name = QStringLiteral("человек 99");
            for (int n = 1; n <= name.size(); ++n) {
                QElapsedTimer key;
                key.start();
                o.model->setSearchText(name.left(n));
                QCoreApplication::processEvents();
                keyMs.push_back(double(key.nsecsElapsed()) / 1e6);
            }
            if (o.model->rowCount() < 1) state.SkipWithError("the search found nothing");
            closeOpened(o);  // its processor time holds the search too: left out
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["demo_ms"] = median(demoMs);
    state.counters["large_ms"] = median(largeMs);
    state.counters["demo_store_ms"] = median(demoStoreMs);
    state.counters["large_store_ms"] = median(largeStoreMs);
    state.counters["time_ratio"] = median(largeMs) / std::max(0.001, median(demoMs));
    state.counters["demo_MiB"] = median(demoMiB);
    state.counters["large_MiB"] = median(largeMiB);
    state.counters["demo_rss_MiB"] = median(demoRss);
    state.counters["large_rss_MiB"] = median(largeRss);
    state.counters["demo_cpu_ms"] = median(demoCpu);
    state.counters["large_cpu_ms"] = median(largeCpu);
    state.counters["rss_ratio"] = median(largeRss) / std::max(0.001, median(demoRss));
    state.counters["search_key_max_ms"] = keyMs.empty() ? 0 : *std::max_element(keyMs.begin(), keyMs.end());
    state.counters["search_key_median_ms"] = median(keyMs);
    state.counters["rss_empty_window_MiB"] = floorRss;
}
BENCHMARK(BM_LargeAccountOpensToChatList)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv) {
    return bench::runWindowBenchmarks(argc, argv, [] { floorRss = bench::emptyWindowResidentMiB(420, 900); });
}
