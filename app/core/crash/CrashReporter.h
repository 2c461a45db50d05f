#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class CrashLogStore;

// What a record says about the failure: the runtime type name and the text form.
struct CrashError {
    QString type;
    QString message;
    static CrashError of(std::exception_ptr error);
};

// Builds redacted crash records and stores them one after another through its write chain.
// Used on the thread that created it; the error hooks bring other threads' errors there.
class CrashReporter {
public:
    using LocalClock = std::function<QDateTime()>;
    using Step = std::function<QCoro::Task<>()>;

    CrashReporter(std::shared_ptr<CrashLogStore> log, LocalClock clock);
    ~CrashReporter();
    CrashReporter(const CrashReporter&) = delete;
    CrashReporter& operator=(const CrashReporter&) = delete;

    // Queues the record behind every earlier write and returns at once. Never throws; a storage
    // failure loses the record and leaves the chain going.
    QFuture<void> record(const CrashError& error, const std::optional<QString>& stack, const QString& source,
                         bool fatal = false);
    QFuture<void> record(std::exception_ptr error, const std::optional<QString>& stack, const QString& source,
                         bool fatal = false);
    // Stores the record at once, after every record still queued; for a process about to end.
    // May be called from any thread. False when the file could not be written.
    bool recordNow(const CrashError& error, const std::optional<QString>& stack, const QString& source,
                   bool fatal) noexcept;

    // The completion of the most recently queued step; it never carries a failure.
    QFuture<void> writeChain() const;
    // Runs `step` after every step queued so far; the result carries the step's failure, the chain does not.
    QFuture<void> enqueue(Step step);

    CrashLogStore& log() const;
    // One upload at a time: false when one is already running.
    bool tryBeginUpload();
    void endUpload();

    // The compact JSON text of a record, keys in their fixed order (empty only when out of memory).
    static QString buildRecord(const QDateTime& at, const CrashError& error, const std::optional<QString>& stack,
                               const QString& source, bool fatal) noexcept;
    // Local time as "2024-03-05T15:07:09.123".
    static QString formatAt(const QDateTime& at);

private:
    struct Core;
    std::shared_ptr<Core> core_;
};

}  // namespace orvel
