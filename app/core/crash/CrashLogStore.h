#pragma once

#include <QCoroTask>
#include <QStringList>
#include <memory>
#include <stdexcept>

namespace orvel {

class AsyncPreferences;

class CrashLogWriteError : public std::runtime_error {
public:
    CrashLogWriteError() : std::runtime_error("crash log write failed") {}
};

// The crash log: under `crash_log`, a list of compact JSON records, oldest first.
// An empty log is an absent key.
class CrashLogStore {
public:
    static constexpr auto key = "crash_log";
    static constexpr int maxRecords = 20;
    // Longest stored record, in UTF-16 units; longer ones (written by earlier versions) are cut.
    static constexpr int maxRecordChars = 16384;

    explicit CrashLogStore(std::shared_ptr<AsyncPreferences> preferences);

    // Every entry comes back bounded to maxRecordChars.
    QCoro::Task<QStringList> read() const;
    // Fails with CrashLogWriteError when the file write fails.
    QCoro::Task<> write(QStringList entries);

    // The same without waiting for the file, for a process that is about to end.
    QStringList readNow() const;
    bool writeNow(const QStringList& entries);

    // A record within maxRecordChars: a longer JSON record has each text field cut (message 300,
    // stack 2000, others 200 units) and nested values dropped; anything else is cut as text.
    static QString bounded(const QString& record);

private:
    std::shared_ptr<AsyncPreferences> preferences_;
};

}  // namespace orvel
