// The local store against a plain SQLCipher loop doing the same work: a cold open (key derivation
// included), one insert into a chat of 20,000 messages with its watched query re-emitting, and
// the chat-list query over 1,000 chats.

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QEventLoop>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "data/store/AppDatabase.h"
#include "data/store/ScreenRecords.h"
#include "data/store/StoreQueries.h"
#include "data/store/UserDatabase.h"

using namespace orvel;

namespace {

// Shared by the store and the plain connection, which open the same file.
const QString kKey = QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
constexpr int kChatMessages = 20'000;
constexpr int kChats = 1'000;

// Blocks the caller by running a nested event loop until the task ends, so an application object
// must exist first. Queued callbacks may run meanwhile.
template <class T>
T await(QCoro::Task<T>&& task) {
    return QCoro::waitFor(std::move(task));
}

// Counts seconds from a fixed base, so the data is the same on every run: at(2) is 2,000 ms after
// at(0).
data::DbDateTime at(qint64 second) { return data::DbDateTime::fromMillis(1'700'000'000'000 + second * 1000, false); }

// A store file with one chat of 20,000 messages and 1,000 chats in all.
struct Fixture {
    // Declared before `path`, whose initialiser uses it. The folder is deleted along with the
    // fixture.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("bench.db"));

    Fixture() {
        auto db = data::openEncryptedDatabase(path, kKey);
        // One transaction for all 21,000 rows, so seeding commits once instead of once per row.
        await(db->transaction([&db](data::DbSession& s) {
            for (int c = 0; c < kChats; ++c) {
                auto chat = data::chatsCompanionForInsert(QStringLiteral("chat%1").arg(c),
                                                          QStringLiteral("Чат %1").arg(c), data::ChatKind::personal);
                chat.lastText = QStringLiteral("Последнее сообщение %1").arg(c);
                // Every seventh chat, 143 in all, has no time. The others get distinct times out
                // of insertion order, since 13 and 1,000 share no factor: chat1 gets second 13,
                // chat78 gets 1014 % 1000 = 14. The sort therefore has real work.
                if (c % 7 != 0) chat.lastAt = std::optional<data::DbDateTime>(at(c * 13 % kChats));
                chat.unread = qint64(c % 5);
                data::insertRow(s, db->chats, chat);
            }
            // All messages go to chat0. Their ids start with "m", which keeps them out of the "s"
            // range that the insert benchmarks delete.
            for (int i = 0; i < kChatMessages; ++i)
                data::insertRow(s, db->messages,
                                data::messagesCompanionForInsert(QStringLiteral("m%1").arg(i), QStringLiteral("chat0"),
                                                                 i % 2 ? QStringLiteral("me") : QStringLiteral("peer"),
                                                                 QStringLiteral("Сообщение номер %1").arg(i), at(i),
                                                                 data::MessageStatus::read));
        }));
        // Each benchmark opens the file itself, so the seeding connection is closed first.
        await(db->close());
    }
};

// Built on the first call and shared by every benchmark, so one that writes must restore the rows
// it found.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// Plain SQLCipher: open and key as the store does.
sqlite3* plainOpen(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // The key must be set before any statement reads the file.
    sqlite3_exec(db, ("PRAGMA hexkey = '" + kKey.toStdString() + "'").c_str(), nullptr, nullptr, nullptr);
    // SQLCipher derives the key only when a page is first needed; reading sqlite_master forces
    // that here, inside the open. foreign_keys is a per-connection setting.
    sqlite3_exec(db, "SELECT count(*) FROM sqlite_master; PRAGMA user_version; PRAGMA foreign_keys = ON;", nullptr,
                 nullptr, nullptr);
    return db;
}

// Fields follow the column order of the SELECT that fills them, because the rows are built by
// position.
struct PlainMessage {
    QString id, chatId, authorId, body, sentAt;
    int status;
    std::optional<QString> attachment;
};

// Copies the text, since SQLite's pointer is valid only until the next step, reset or finalize. A
// NULL column gives a null string, so callers that must tell NULL from empty test the type first.
QString textAt(sqlite3_stmt* st, int i) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
}

// Each iteration spans open, one awaited query and close, so it cannot end before the database has
// answered.
void BM_ColdOpen_Store(benchmark::State& state) {
    const QString path = fixture().path;
    for (auto _ : state) {
        auto db = data::openEncryptedDatabase(path, kKey);
        benchmark::DoNotOptimize(await(db->run([&db](data::DbSession& s) { return s.count(db->chats); })));
        await(db->close());
    }
}

void BM_ColdOpen_PlainSqlcipher(benchmark::State& state) {
    const QString path = fixture().path;
    for (auto _ : state) {
        sqlite3* db = plainOpen(path);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM chats", -1, &st, nullptr);
        sqlite3_step(st);
        // The value must be read before finalize, which ends the row.
        benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        sqlite3_close_v2(db);
    }
}

void BM_InsertWithWatcher_Store(benchmark::State& state) {
    auto db = data::openEncryptedDatabase(fixture().path, kKey);
    size_t lastSize = 0;
    int deliveries = 0;
    // The callback writes to this function's locals, so the watch must be cancelled before they go
    // out of scope.
    auto watch = watchChatMessages(*db, QStringLiteral("chat0"), [&](const std::vector<data::ChatMessage>& m) {
        lastSize = m.size();
        ++deliveries;
    });
    // The first delivery, with the 20,000 seeded rows, is waited for here so that it stays out of
    // the timing.
    QEventLoop loop;
    while (deliveries == 0) loop.processEvents(QEventLoop::WaitForMoreEvents);
    qint64 n = 0;
    for (auto _ : state) {
        const QString id = QStringLiteral("s%1").arg(++n);
        // Taken before the insert: the delivery may arrive while await runs its nested loop, and a
        // later snapshot would then wait for one that never comes.
        const int before = deliveries;
        await(db->run([&db, id, n](data::DbSession& s) {
            data::insertRow(s, db->messages,
                            data::messagesCompanionForInsert(id, QStringLiteral("chat0"), QStringLiteral("me"),
                                                             QStringLiteral("Новое"), at(kChatMessages + n),
                                                             data::MessageStatus::pending));
        }));
        while (deliveries == before) loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    state.counters["rows"] = double(lastSize);
    // Removes s1, s2 and so on, but no "m" row. The library may call this function several times
    // while settling the iteration count, and each call starts again at s1 with 20,000 messages.
    await(db->run([&db](data::DbSession& s) {
        s.remove(db->messages, db->messages.id().greaterOrEqual(QStringLiteral("s")) &&
                                   db->messages.id().lessThan(QStringLiteral("t")));
    }));
    watch.cancel();
    await(db->close());
}

// Both statements are prepared once, outside the loop; an iteration binds, inserts, then reads the
// whole chat again as the watched query does.
void BM_InsertWithWatcher_PlainSqlcipher(benchmark::State& state) {
    sqlite3* db = plainOpen(fixture().path);
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(
        db, "INSERT INTO messages (id, chat_id, author_id, body, sent_at, status) VALUES (?, 'chat0', 'me', ?, ?, 0)",
        -1, &insert, nullptr);
    sqlite3_prepare_v2(
        db,
        "SELECT id, chat_id, author_id, body, sent_at, status, attachment FROM messages WHERE chat_id = ? "
        "ORDER BY julianday(sent_at) ASC",
        -1, &select, nullptr);
    const QByteArray body = QStringLiteral("Новое").toUtf8();
    qint64 n = 0;
    size_t rows = 0;
    for (auto _ : state) {
        const QByteArray id = QStringLiteral("s%1").arg(++n).toUtf8();
        const QByteArray sent = at(kChatMessages + n).toStoredText().toUtf8();
        sqlite3_bind_text(insert, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, body.constData(), int(body.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, sent.constData(), int(sent.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        // A statement must be reset before it can be bound again. No transaction is open, so each
        // insert commits by itself.
        sqlite3_reset(insert);
        std::vector<PlainMessage> list;
        sqlite3_bind_text(select, 1, "chat0", -1, SQLITE_STATIC);
        while (sqlite3_step(select) == SQLITE_ROW) {
            PlainMessage m{textAt(select, 0), textAt(select, 1), textAt(select, 2),
                           textAt(select, 3), textAt(select, 4), sqlite3_column_int(select, 5),
                           std::nullopt};
            // Keeps a NULL attachment apart from an empty one.
            if (sqlite3_column_type(select, 6) != SQLITE_NULL) m.attachment = textAt(select, 6);
            list.push_back(std::move(m));
        }
        sqlite3_reset(select);
        rows = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["rows"] = double(rows);
    // Statements are finalized before the connection closes, as close_v2 would otherwise keep it
    // alive until they are.
    sqlite3_finalize(insert);
    sqlite3_finalize(select);
    sqlite3_exec(db, "DELETE FROM messages WHERE id >= 's' AND id < 't'", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
}

void BM_ChatList_Store(benchmark::State& state) {
    auto db = data::openEncryptedDatabase(fixture().path, kKey);
    // An empty task is awaited first, so any opening work it waits for is not charged to the first
    // iteration.
    await(db->run([](data::DbSession&) {}));
    size_t count = 0;
    for (auto _ : state) {
        const auto list = await(db->run([&db](data::DbSession& s) {
            // The timed work covers the query and the conversion to summaries; rows are moved, not
            // copied.
            auto rows = data::selectRows(s, db->chats, {std::nullopt, {db->chats.lastAt().descending(true)}, {}});
            std::vector<data::ChatSummary> out;
            out.reserve(rows.size());
            for (auto& r : rows) out.push_back(data::summaryFromRow(std::move(r)));
            return out;
        }));
        count = list.size();
    }
    state.counters["chats"] = double(count);
    await(db->close());
}

void BM_ChatList_PlainSqlcipher(benchmark::State& state) {
    sqlite3* db = plainOpen(fixture().path);
    sqlite3_stmt* st = nullptr;
    // The first sort key is 0 for dated chats and 1 for the rest, so the 143 undated ones come
    // last. The newest is chat923: 923 * 13 % 1000 = 999.
    sqlite3_prepare_v2(
        db,
        "SELECT id, title, kind, peer_id, last_text, last_author, last_at, unread, muted, hint FROM chats "
        "ORDER BY julianday(last_at) IS NULL, julianday(last_at) DESC",
        -1, &st, nullptr);
    struct PlainChat {
        QString id, title;
        int kind;
        std::optional<QString> peer;
        QString lastText;
        std::optional<QString> lastAuthor, lastAt;
        qint64 unread;
        bool muted;
        std::optional<QString> hint;
    };
    const auto optionalText = [](sqlite3_stmt* s, int i) -> std::optional<QString> {
        if (sqlite3_column_type(s, i) == SQLITE_NULL) return std::nullopt;
        return textAt(s, i);
    };
    size_t count = 0;
    for (auto _ : state) {
        std::vector<PlainChat> list;
        while (sqlite3_step(st) == SQLITE_ROW)
            list.push_back(PlainChat{textAt(st, 0), textAt(st, 1), sqlite3_column_int(st, 2), optionalText(st, 3),
                                     textAt(st, 4), optionalText(st, 5), optionalText(st, 6),
                                     sqlite3_column_int64(st, 7), sqlite3_column_int(st, 8) != 0, optionalText(st, 9)});
        // Rewinds the statement so the next iteration runs the query afresh.
        sqlite3_reset(st);
        count = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["chats"] = double(count);
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
}

}  // namespace

// Process CPU time includes work done on other threads, and real time sets the iteration count, so
// waiting in the event loop is measured too.
BENCHMARK(BM_ColdOpen_Store)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_ColdOpen_PlainSqlcipher)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_InsertWithWatcher_Store)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_InsertWithWatcher_PlainSqlcipher)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_ChatList_Store)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_ChatList_PlainSqlcipher)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Seeds the file before any benchmark runs, so none is charged for it; it needs `app` above,
    // because seeding awaits tasks.
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
