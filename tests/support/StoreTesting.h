#pragma once

// Helpers for tests over a real encrypted database file (programs that link orvel_data).

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <ostream>
#include <optional>
#include <type_traits>

#include "data/store/UserDatabase.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace orvel::test {

inline const QString kTestDbKey = QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");

// Waits for a task in a nested event loop; its failure is rethrown here (QCoro's waitFor would
// keep waiting).
template <class T>
T await(QCoro::Task<T>&& task) {
    std::exception_ptr error;
    auto guarded = [](QCoro::Task<T> t, std::exception_ptr& err) -> QCoro::Task<std::optional<std::conditional_t<std::is_void_v<T>, bool, T>>> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
                co_return true;
            } else {
                co_return co_await std::move(t);
            }
        } catch (...) {
            err = std::current_exception();
            co_return std::nullopt;
        }
    };
    auto result = QCoro::waitFor(guarded(std::move(task), error));
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// A fresh encrypted database in its own temporary folder, closed at the end.
struct TempStore {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("store.db"));
    std::shared_ptr<AppDatabase> db = openEncryptedDatabase(path, kTestDbKey);

    ~TempStore() {
        if (!db->isClosed()) await(db->close());
    }
    // Runs an empty job: every re-run that earlier writes caused has delivered by then.
    void settle() {
        await(db->run([](db::DbSession&) {}));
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
