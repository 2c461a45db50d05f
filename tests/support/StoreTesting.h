#pragma once

// Helpers for tests over a real encrypted database file (programs that link orvel_data).

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "data/store/UserDatabase.h"
#include "support/AwaitTask.h"
#include "support/QtPrinters.h"

namespace orvel::test {

inline const QString kTestDbKey = QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");

// A fresh encrypted database in its own temporary folder, closed at the end.
struct TempStore {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("store.db"));
    std::shared_ptr<AppDatabase> db = openEncryptedDatabase(path, kTestDbKey);

    ~TempStore() {
        if (!db->isClosed()) awaitTask(db->close());
    }
    // Runs an empty job: every re-run that earlier writes caused has delivered by then.
    void settle() {
        awaitTask(db->run([](db::DbSession&) {}));
    }
};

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
        if (hadOld_) qputenv("TZ", old_);
        else qunsetenv("TZ");
        tzset();
    }

private:
    bool hadOld_;
    QByteArray old_;
};

}  // namespace orvel::test
