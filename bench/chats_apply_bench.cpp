// Applying a backlog of 10,000 delivered envelopes through the chat repository into its encrypted
// store (write-ahead log, full syncs), next to a plain SQLCipher loop that writes the same rows (the
// message insert and the chat update): the batched apply (runs of 200, as the realtime client hands
// them over) against the plain loop committing every 200 rows, and one envelope at a time against the
// plain loop committing every row. Rates are envelopes per second (items_per_second). One-at-a-time
// rates follow the disk's sync time, which drifts during a run: compare them with repetitions taken
// in random order (--benchmark_repetitions=6 --benchmark_enable_random_interleaving=true). The
// repository's store_cpu_us is the CPU time its store's worker thread spent an envelope.

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

#include "chats/payload/MessagePayload.h"
#include "chats/repository/ChatRepository.h"
#include "data/packet/PacketCodec.h"
#include "data/store/UserDatabase.h"
#include "data/transport/PacketTransport.h"

using namespace orvel;

namespace {

const QString kKey = QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
const QString kMe = QStringLiteral("me");
constexpr int kEnvelopes = 10'000;
constexpr int kRun = 200;
constexpr int kPeers = 20;

template <class T>
T await(QCoro::Task<T>&& task) {
    return QCoro::waitFor(std::move(task));
}

QString peerOf(int i) { return QStringLiteral("peer%1").arg(i % kPeers); }
QString conversationOf(int i) { return QStringLiteral("dm:me:") + peerOf(i); }
QString bodyOf(int i) { return QStringLiteral("Сообщение номер %1 из очереди").arg(i); }
qint64 serverMs(int i) { return 1'700'000'000'000 + qint64(i) * 1000; }

// The backlog as the realtime client hands it over.
std::vector<data::DeliveredEnvelope> backlog(int round) {
    std::vector<data::DeliveredEnvelope> out;
    out.reserve(kEnvelopes);
    const data::PacketCodec codec;
    for (int i = 0; i < kEnvelopes; ++i) {
        data::DeliveredEnvelope e;
        e.senderDeviceId = QStringLiteral("dev-") + peerOf(i);
        e.clientMsgId = QStringLiteral("r%1-m%2").arg(round).arg(i);
        e.conversationId = conversationOf(i);
        e.senderUserId = peerOf(i);
        e.bytes = codec.encodePacket(chats::payloadToJson(chats::TextPayload{bodyOf(i)}));
        e.serverTime = QDateTime::fromMSecsSinceEpoch(serverMs(i));
        out.push_back(std::move(e));
    }
    return out;
}

// A fresh encrypted store with the peers' chats already there.
struct Store {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("bench.db"));
    Store() {
        auto db = data::openEncryptedDatabase(path, kKey);
        auto seed = [db](data::DbSession& s) {
            for (int p = 0; p < kPeers; ++p) {
                data::ChatsCompanion chat =
                    data::chatsCompanionForInsert(conversationOf(p), peerOf(p), data::ChatKind::personal);
                chat.peerId = std::optional<QString>(peerOf(p));
                data::insertRow(s, db->chats, chat);
            }
        };
        await(db->transaction(std::move(seed)));
        await(db->close());
    }
};

// The CPU time the store's worker thread has spent so far, read on that thread.
double storeThreadCpuUs(chats::ChatRepository& repo) {
    auto read = [](data::DbSession&) {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
    };
    return await(repo.database().run(std::move(read)));
}

QCoro::Task<> applyOneByOne(std::shared_ptr<chats::ChatRepository> repo,
                            std::vector<data::DeliveredEnvelope> envelopes) {
    for (data::DeliveredEnvelope& e : envelopes) co_await repo->applyIncomingMessage(std::move(e));
}

// Runs of at most kRun; what a run leaves (its time was up) starts the next one.
QCoro::Task<> applyInRuns(std::shared_ptr<chats::ChatRepository> repo, std::vector<data::DeliveredEnvelope> envelopes) {
    size_t at = 0;
    while (at < envelopes.size()) {
        const size_t end = std::min(envelopes.size(), at + kRun);
        std::vector<data::DeliveredEnvelope> run(envelopes.begin() + qsizetype(at), envelopes.begin() + qsizetype(end));
        const data::DeliveryBatchOutcome outcome = co_await repo->applyIncomingBatch(std::move(run));
        if (outcome.failure) std::rethrow_exception(outcome.failure);
        at += size_t(outcome.consumed);
    }
}

template <auto Apply>
void BM_ApplyBacklog_Repository(benchmark::State& state) {
    int round = 0;
    double storeCpuUs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Store store;
        auto repo = std::make_shared<chats::ChatRepository>(data::openEncryptedDatabase(store.path, kKey), kMe,
                                                            std::make_shared<data::LocalTransport>());
        std::vector<data::DeliveredEnvelope> envelopes = backlog(round++);
        // Opened and keyed before the clock runs.
        const double cpuBefore = storeThreadCpuUs(*repo);
        state.ResumeTiming();
        await(Apply(repo, std::move(envelopes)));
        state.PauseTiming();
        storeCpuUs += storeThreadCpuUs(*repo) - cpuBefore;
        await(repo->close());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEnvelopes);
    state.counters["store_cpu_us"] = storeCpuUs / double(state.iterations()) / double(kEnvelopes);
}

bool ok(int rc) { return rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW; }

// state.range(0): rows per transaction.
void BM_ApplyBacklog_PlainSqlcipher(benchmark::State& state) {
    const int perCommit = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Store store;
        sqlite3* db = nullptr;
        sqlite3_open_v2(store.path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, ("PRAGMA hexkey = '" + kKey.toStdString() + "'").c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(db,
                     "SELECT count(*) FROM sqlite_master; PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; "
                     "PRAGMA synchronous = FULL;",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_stmt* update = nullptr;
        sqlite3_prepare_v2(
            db, "INSERT INTO messages (id, chat_id, author_id, body, sent_at, status) VALUES (?, ?, ?, ?, ?, 2)", -1,
            &insert, nullptr);
        sqlite3_prepare_v2(db, "UPDATE chats SET last_text = ?, last_at = ?, unread = unread + 1 WHERE id = ?", -1,
                           &update, nullptr);
        std::vector<std::array<QByteArray, 5>> rows;
        for (int i = 0; i < kEnvelopes; ++i)
            rows.push_back({QStringLiteral("m%1").arg(i).toUtf8(), conversationOf(i).toUtf8(), peerOf(i).toUtf8(),
                            bodyOf(i).toUtf8(),
                            data::DbDateTime::fromMillis(serverMs(i), false).toStoredText().toUtf8()});
        state.ResumeTiming();
        bool good = true;
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto& r = rows[i];
            if (i % size_t(perCommit) == 0) good &= ok(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
            for (int c = 0; c < 5; ++c)
                sqlite3_bind_text(insert, c + 1, r[size_t(c)].constData(), int(r[size_t(c)].size()), SQLITE_STATIC);
            good &= ok(sqlite3_step(insert));
            sqlite3_reset(insert);
            sqlite3_bind_text(update, 1, r[3].constData(), int(r[3].size()), SQLITE_STATIC);
            sqlite3_bind_text(update, 2, r[4].constData(), int(r[4].size()), SQLITE_STATIC);
            sqlite3_bind_text(update, 3, r[1].constData(), int(r[1].size()), SQLITE_STATIC);
            good &= ok(sqlite3_step(update));
            sqlite3_reset(update);
            if ((i + 1) % size_t(perCommit) == 0 || i + 1 == rows.size())
                good &= ok(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
        }
        state.PauseTiming();
        if (!good) state.SkipWithError("a plain statement failed");
        sqlite3_finalize(insert);
        sqlite3_finalize(update);
        sqlite3_close_v2(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEnvelopes);
}

}  // namespace

BENCHMARK_TEMPLATE(BM_ApplyBacklog_Repository, applyInRuns)
    ->Name("BM_Batched_Repository")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_ApplyBacklog_PlainSqlcipher)
    ->Name("BM_Batched_PlainSqlcipher")
    ->Arg(kRun)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_TEMPLATE(BM_ApplyBacklog_Repository, applyOneByOne)
    ->Name("BM_OneByOne_Repository")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_ApplyBacklog_PlainSqlcipher)
    ->Name("BM_OneByOne_PlainSqlcipher")
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
