#pragma once

// Helpers for tests over a real encrypted database file (programs that link orvel_data).

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "data/store/AppDatabase.h"
#include "data/store/UserDatabase.h"
#include "support/AwaitTask.h"
#include "support/QtPrinters.h"

namespace orvel::test {

inline const QString kTestDbKey = QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");

// A fresh encrypted database in its own temporary folder, closed at the end.
struct TempStore {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("store.db"));
    std::shared_ptr<data::AppDatabase> db = data::openEncryptedDatabase(path, kTestDbKey);

    ~TempStore() {
        if (!db->isClosed()) awaitTask(db->close());
    }
    // Runs an empty job: every re-run that earlier writes caused has delivered by then.
    void settle() {
        awaitTask(db->run([](data::DbSession&) {}));
    }
};

// What a test reads back from a database.
inline std::vector<data::ChatRow> chatRows(data::AppDatabase& d) {
    return awaitTask(d.run([&d](data::DbSession& s) { return data::selectRows(s, d.chats); }));
}
inline std::optional<data::ChatRow> chatRow(data::AppDatabase& d, const QString& id) {
    const auto rows = awaitTask(d.run([&d, id](data::DbSession& s) {
        return data::selectRows(s, d.chats, {d.chats.id().equals(id), {}, 1});
    }));
    if (rows.empty()) return std::nullopt;
    return rows.front();
}
// The messages of a chat (of every chat when none is named) in the order they were sent.
inline std::vector<data::MessageRow> messageRows(data::AppDatabase& d, const QString& chatId = {}) {
    return awaitTask(d.run([&d, chatId](data::DbSession& s) {
        data::Select select{std::nullopt, d.messages.sendingOrder(), {}};
        if (!chatId.isEmpty()) select.where = d.messages.chatId().equals(chatId);
        return data::selectRows(s, d.messages, select);
    }));
}
inline std::optional<data::MessageRow> messageRow(data::AppDatabase& d, const QString& id) {
    for (const data::MessageRow& m : messageRows(d))
        if (m.id == id) return m;
    return std::nullopt;
}
inline std::vector<data::OutboxRow> outboxRows(data::AppDatabase& d) {
    return awaitTask(d.run([&d](data::DbSession& s) { return data::selectRows(s, d.outbox); }));
}

inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sets the process time zone for the life of the object.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : hadOld_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone() {
        if (hadOld_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool hadOld_;
    QByteArray old_;
};

}  // namespace orvel::test
