// The message roads end to end against the test backend (TLS 1.3 on loopback, relay mode):
// - a device catching up on 10,000 or 100,000 queued deliveries, from its hello to the last
//   acknowledgement (items_per_second: deliveries a second), with that chat closed and with it open
//   (the chat shown to the repository as looked at, its window of newest messages feeding its list
//   model and marking the chat read on every change, as the open chat does); the backend runs on a
//   thread of its own, so the figure is the client's; write_ms is the backend's own time to write the
//   backlog; main_cpu_ms, reader_cpu_ms (the realtime client's frame reader), store_cpu_ms (the
//   busiest other thread: the store's worker), other_cpu_ms and backend_cpu_ms are the CPU time each
//   thread spent within the catch-up;
// - the time sendTextMessage takes to answer while the relay holds every acknowledgement
//   (median_ms and p90_ms over the sends).

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <unistd.h>

#include "chats/RoadClient.h"
#include "chats/conversation/MessageListModel.h"
#include "chats/payload/MessagePayload.h"
#include "chats/repository/MessageWindowSize.h"
#include "core/async/Spawn.h"
#include "data/packet/PacketCodec.h"
#include "data/realtime/FrameReader.h"

using namespace orvel;
using test::Client;

namespace {

constexpr int kSends = 300;

// Nanoseconds each thread of this process has run, by thread id (the scheduler's own count).
std::map<int, double> threadCpuNs() {
    std::map<int, double> out;
    for (const QString& tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/self/task/%1/schedstat").arg(tid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        out[tid.toInt()] = stat.readAll().split(' ').value(0).toDouble();
    }
    return out;
}

bool isFrameReader(int tid) {
    QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
    return comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == data::kFrameReaderThreadName;
}

// CPU time of the catch-up by thread: the main thread, the frame reader's, the backend's and the
// busiest other one (the store's worker), in milliseconds.
struct ThreadCpu {
    double main = 0;
    double reader = 0;
    double backend = 0;
    double busiestOther = 0;
    double others = 0;
    static ThreadCpu between(const std::map<int, double>& before, const std::map<int, double>& after, int backendTid) {
        ThreadCpu out;
        for (const auto& [tid, ns] : after) {
            const auto it = before.find(tid);
            const double ms = (ns - (it == before.end() ? 0 : it->second)) / 1e6;
            if (tid == getpid())
                out.main += ms;
            else if (tid == backendTid)
                out.backend += ms;
            else if (isFrameReader(tid))
                out.reader += ms;
            else {
                out.busiestOther = std::max(out.busiestOther, ms);
                out.others += ms;
            }
        }
        return out;
    }
};

test::WsJson deliveryOf(int i, const QByteArray& packet) {
    return {{"from", {{"user_id", "alice"}, {"device_id", "a-dev"}}},
            {"conversation_id", "dm:alice:bob"},
            {"kind", "direct"},
            {"client_msg_id", QStringLiteral("q%1").arg(i).toStdString()},
            {"ciphertext", packet.toBase64().toStdString()},
            {"server_ts", 1'700'000'000'000 + i},
            {"priority", "normal"}};
}

// What an open chat does with every change of its messages; the user looks at it all along, so it
// is shown to the repository as the chat screen shows its chat.
struct OpenChat {
    chats::MessageListModel model;
    data::WatchHandle watch;
    std::shared_ptr<const void> shown;
    int changes = 0;
    QString newest;
    void open(Client& client, const QString& chatId) {
        std::shared_ptr<chats::ChatRepository> repo = client.repo;
        shown = repo->showChat(chatId, [] { return true; });
        watch = repo->watchMessageWindow(
            chatId, chats::MessageWindowSize::kPage,
            [this, repo, chatId](const data::ChatMessageWindow& window) {
                ++changes;
                newest = window.messages.empty() ? QString() : window.messages.back().id;
                model.setMessages(std::make_shared<const std::vector<data::ChatMessage>>(window.messages),
                                  chats::MessageRows::Inputs{QStringLiteral("bob"), 0, false, {}, window.ownBefore});
                spawn(repo->markChatRead(chatId), QStringLiteral("bench"));
            },
            [](std::exception_ptr) {});
    }
};

// A test backend living on a thread of its own; it is reached only through on().
class BackendThread {
public:
    BackendThread() {
        thread_.start();
        anchor_.moveToThread(&thread_);
        run([this] { backend_ = std::make_unique<test::TestBackend>(); });
    }
    ~BackendThread() {
        run([this] {
            backend_.reset();
            anchor_.moveToThread(QCoreApplication::instance()->thread());
        });
        thread_.quit();
        thread_.wait();
    }
    // Runs `f` with the backend on its thread and waits for it.
    template <typename F>
    void on(F f) {
        QMetaObject::invokeMethod(
            &anchor_, [this, &f] { f(*backend_); }, Qt::BlockingQueuedConnection);
    }

private:
    void run(std::function<void()> f) {
        QMetaObject::invokeMethod(&anchor_, std::move(f), Qt::BlockingQueuedConnection);
    }

    QThread thread_;
    QObject anchor_;
    std::unique_ptr<test::TestBackend> backend_;
};

void BM_Backlog_HelloToLastAck(benchmark::State& state) {
    const int backlog = int(state.range(0));
    const bool chatOpen = state.range(1) != 0;
    int round = 0;
    double writeMs = 0;
    ThreadCpu cpu;
    for (auto _ : state) {
        state.PauseTiming();
        auto backend = std::make_unique<BackendThread>();
        test::FakeTime time;
        const QString device = QStringLiteral("b-dev%1").arg(round++);
        // Read on the backend's thread as its frames arrive.
        std::atomic<int> acked{0};
        std::atomic<int> connections{0};
        int backendTid = 0;
        QEventLoop caughtUp;
        test::RelayEndpoint endpoint;
        backend->on([&](test::TestBackend& b) {
            b.enableRelay();
            b.wss().addDevice(QStringLiteral("bob"), device);
            b.wss().addDevice(QStringLiteral("alice"), QStringLiteral("a-dev"));
            b.wss().setTokenUser(QStringLiteral("tok-bob"), QStringLiteral("bob"));
            const data::PacketCodec codec;
            for (int i = 0; i < backlog; ++i)
                b.wss().logDelivery(device, deliveryOf(i, codec.encodePacket(chats::payloadToJson(
                                                              chats::TextPayload{QStringLiteral("№%1").arg(i)}))));
            QObject::connect(&b.wss(), &test::TestWssServer::connectionOpened, &b.wss(), [&] { ++connections; });
            QObject::connect(&b.wss(), &test::TestWssServer::frameReceived, &b.wss(), [&](int, const test::WsJson& f) {
                if (!f.is_object() || !f.contains("ack")) return;
                acked = f["ack"].value("up_to_seq", 0);
                if (acked.load() == backlog)
                    QMetaObject::invokeMethod(&caughtUp, &QEventLoop::quit, Qt::QueuedConnection);
            });
            endpoint = test::RelayEndpoint::of(b);
            backendTid = int(gettid());
        });
        auto bob = std::make_unique<Client>(endpoint, time, QStringLiteral("bob"), device);
        OpenChat chat;
        // The store is open before the catch-up either way (opening is not part of it).
        test::awaitTask(bob->repo->upsertContact(chats::Contact{QStringLiteral("alice"), QStringLiteral("Alice"),
                                                                std::nullopt, std::nullopt, false, false}));
        if (chatOpen) chat.open(*bob, test::awaitTask(bob->repo->ensureDirectChat(QStringLiteral("alice"))));
        const std::map<int, double> cpuBefore = threadCpuNs();
        state.ResumeTiming();
        bob->connect();
        // Woken by the last acknowledgement itself, as the program's own event loop would be.
        QTimer::singleShot(1'200'000, &caughtUp, &QEventLoop::quit);
        caughtUp.exec();
        const bool done = acked.load() == backlog;
        state.PauseTiming();
        const ThreadCpu spent = ThreadCpu::between(cpuBefore, threadCpuNs(), backendTid);
        cpu.main += spent.main;
        cpu.reader += spent.reader;
        cpu.backend += spent.backend;
        cpu.busiestOther += spent.busiestOther;
        cpu.others += spent.others;
        backend->on([&](test::TestBackend& b) { writeMs += b.wss().backlogWriteMs(device); });
        if (!done || bob->messages().size() != size_t(backlog)) state.SkipWithError("the backlog was not applied");
        if (connections.load() != 1) state.SkipWithError("the client reconnected during the catch-up");
        // The open chat's last read may follow the last acknowledgement; it is not part of the catch-up.
        const QString last = QStringLiteral("q%1").arg(backlog - 1);
        const int shown = std::min(backlog, chats::MessageWindowSize::kPage);
        if (chatOpen && (!test::spinUntil([&] { return chat.newest == last; }, 60'000) || chat.model.count() != shown))
            state.SkipWithError("the open chat does not show the newest of the backlog");
        // Closing is not part of the catch-up.
        chat.watch.cancel();
        chat.shown.reset();
        bob.reset();
        backend.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * backlog);
    const double n = double(state.iterations());
    state.counters["write_ms"] = writeMs / n;
    state.counters["main_cpu_ms"] = cpu.main / n;
    state.counters["reader_cpu_ms"] = cpu.reader / n;
    state.counters["store_cpu_ms"] = cpu.busiestOther / n;
    state.counters["other_cpu_ms"] = (cpu.others - cpu.busiestOther) / n;
    state.counters["backend_cpu_ms"] = cpu.backend / n;
}

void BM_SendToStored_HeldAcks(benchmark::State& state) {
    test::TestBackend backend;
    backend.enableRelay();
    test::FakeTime time;
    Client alice(backend, time, QStringLiteral("alice"), QStringLiteral("a-dev"));
    Client bob(backend, time, QStringLiteral("bob"), QStringLiteral("b-dev"));
    const QString chatId = test::connectWithChat(alice, bob, QStringLiteral("Bob"));
    backend.wss().holdSendAcks(true);
    std::vector<double> ms;
    for (auto _ : state) {
        for (int i = 0; i < kSends; ++i) {
            QElapsedTimer clock;
            clock.start();
            const data::ChatMessage sent =
                test::awaitTask(alice.repo->sendTextMessage(chatId, QStringLiteral("сообщение %1").arg(i)));
            ms.push_back(double(clock.nsecsElapsed()) / 1e6);
            benchmark::DoNotOptimize(sent);
        }
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
    state.SetItemsProcessed(state.iterations() * kSends);
    backend.wss().holdSendAcks(false);
    backend.wss().releaseSendAcks();
}

}  // namespace

BENCHMARK(BM_Backlog_HelloToLastAck)
    ->ArgNames({"backlog", "chat_open"})
    ->Args({10'000, 0})
    ->Args({10'000, 1})
    ->Args({100'000, 0})
    ->Args({100'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_SendToStored_HeldAcks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
