/*
 * Turns errors into redacted JSON records and appends them to the crash log one step at a time.
 * Each step given to enqueue waits for the future of the step before it, so its read, append and
 * write start from the log that step left. A record waits in unstored until its step takes it out,
 * and recordNow empties that list itself when the process cannot wait. Whichever of the two finds
 * the record there stores it, so it goes in once.
 */
#include "core/crash/CrashReporter.h"

#include "core/CoreLog.h"

#include <QCoroFuture>
#include <QLoggingCategory>
#include <QPromise>
#include <algorithm>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <utility>

#include "core/async/Spawn.h"
#include "core/crash/AppVersion.h"
#include "core/crash/CrashLogStore.h"
#include "core/crash/Redaction.h"
#include "core/text/PlatformName.h"

namespace orvel {

// The mutex covers unstored and nextId, which recordNow may reach from another thread; chain and
// uploading belong to the reporter's own thread.
struct CrashReporter::Core {
    std::shared_ptr<CrashLogStore> log;
    LocalClock clock;
    // Starts out finished, so the first step has nothing to wait for.
    QFuture<void> chain = QtFuture::makeReadyFuture();
    bool uploading = false;
    // Records queued but not yet handed to the store, so recordNow can store them first.
    std::mutex mutex;
    std::deque<std::pair<quint64, QString>> unstored;
    quint64 nextId = 1;
};

namespace {

// Keeps the newest 20: appending to a full log drops its oldest record.
void appendBounded(QStringList& log, const QString& record) {
    log.append(record);
    while (log.size() > CrashLogStore::maxRecords) log.removeFirst();
}

// Runs `step` once `previous` finished; `chained` always finishes cleanly, `result` carries a failure.
QCoro::Task<> runAfter(QFuture<void> previous, CrashReporter::Step step, std::shared_ptr<QPromise<void>> chained,
                       std::shared_ptr<QPromise<void>> result) {
    // Outside the try because it cannot throw: the chained promise is only ever finished, without
    // an exception.
    co_await previous;
    try {
        // The step is a by-value parameter in this coroutine's frame, which keeps the captures of
        // a coroutine lambda alive until it is done.
        co_await step();
    } catch (...) {
        result->setException(std::current_exception());
    }
    result->finish();
    chained->finish();
}

}  // namespace

CrashError CrashError::of(std::exception_ptr error) {
    CrashError out;
    out.message = describeError(error, &out.type);
    return out;
}

CrashReporter::CrashReporter(std::shared_ptr<CrashLogStore> log, LocalClock clock) : core_(std::make_shared<Core>()) {
    core_->log = std::move(log);
    core_->clock = std::move(clock);
}

CrashReporter::~CrashReporter() = default;

QString CrashReporter::formatAt(const QDateTime& at) {
    return at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

// Any exception on the way, such as running out of memory, gives an empty string, which record and
// recordNow take as nothing to store.
QString CrashReporter::buildRecord(const QDateTime& at, const CrashError& error, const std::optional<QString>& stack,
                                   const QString& source, bool fatal) noexcept {
    try {
        const auto utf8 = [](const QString& s) { return s.toUtf8().toStdString(); };
        nlohmann::ordered_json record;
        record["at"] = utf8(formatAt(at));
        record["source"] = utf8(cutText(source, 200));
        record["fatal"] = fatal;
        record["type"] = utf8(cutText(error.type, 200));
        // Redacted before it is cut: a phone number crossing unit 300 would otherwise lose its
        // last digits and no longer match its pattern.
        record["message"] = utf8(cutText(redactLogText(error.message), 300));
        record["stack"] = utf8(cutText(redactLogText(cleanStack(stack)), 2000));
        record["app"] = utf8(buildAppVersion());
        record["platform"] = utf8(platformId());
        record["release"] = true;
        // Invalid UTF-8 is replaced rather than thrown about: this runs inside the error hooks.
        const QString text =
            QString::fromStdString(record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
        // Escaping lengthens the text after the fields were cut, a control character growing to
        // six characters, so the whole record is bounded once more.
        return CrashLogStore::bounded(text);
    } catch (...) {
        return {};
    }
}

QFuture<void> CrashReporter::enqueue(Step step) {
    auto chained = std::make_shared<QPromise<void>>();
    auto result = std::make_shared<QPromise<void>>();
    chained->start();
    result->start();
    // The tail moves to this step before the step starts, so a step that itself calls enqueue is
    // followed by the new one.
    QFuture<void> previous = std::exchange(core_->chain, chained->future());
    QFuture<void> out = result->future();
    // The returned task is dropped; the coroutine runs on by itself and owns all it needs through
    // its parameters.
    runAfter(std::move(previous), std::move(step), std::move(chained), std::move(result));
    return out;
}

QFuture<void> CrashReporter::writeChain() const { return core_->chain; }

QFuture<void> CrashReporter::record(const CrashError& error, const std::optional<QString>& stack, const QString& source,
                                    bool fatal) {
    try {
        const QString text = buildRecord(core_->clock(), error, stack, source, fatal);
        if (text.isEmpty()) return core_->chain;
        quint64 id = 0;
        {
            std::lock_guard lock(core_->mutex);
            id = core_->nextId++;
            // Listed before the step is queued, so recordNow can find the record however long the
            // step waits.
            core_->unstored.emplace_back(id, text);
        }
        // A weak reference: a step whose turn comes after the reporter is gone does nothing.
        std::weak_ptr<Core> weak = core_;
        return enqueue([weak, id]() -> QCoro::Task<> {
            auto core = weak.lock();
            if (!core) co_return;
            try {
                QStringList log = co_await core->log->read();
                std::unique_lock lock(core->mutex);
                auto it = std::find_if(core->unstored.begin(), core->unstored.end(),
                                       [id](const auto& entry) { return entry.first == id; });
                if (it == core->unstored.end()) co_return;  // already stored by recordNow
                appendBounded(log, it->second);
                core->unstored.erase(it);
                // The write changes the store's memory before it suspends, still under the lock.
                QCoro::Task<> written = core->log->write(log);
                // Released before the await, since recordNow may need the mutex while this
                // coroutine is suspended.
                lock.unlock();
                co_await std::move(written);
            } catch (...) {
                // Logged under our own category, which the hooks never record: no loop on a failing store.
                qCWarning(lcCore) << "crash record not stored";
            }
        });
    } catch (...) {
        return core_->chain;
    }
}

QFuture<void> CrashReporter::record(std::exception_ptr error, const std::optional<QString>& stack,
                                    const QString& source, bool fatal) {
    return record(CrashError::of(error), stack, source, fatal);
}

// Writes the stored log, the queued records and the new one in that order. With 19 stored, 3
// queued and 1 new there are 23, and the oldest 3 drop out.
bool CrashReporter::recordNow(const CrashError& error, const std::optional<QString>& stack, const QString& source,
                              bool fatal) noexcept {
    try {
        const QString text = buildRecord(core_->clock(), error, stack, source, fatal);
        std::lock_guard lock(core_->mutex);
        QStringList log = core_->log->readNow();
        for (const auto& entry : core_->unstored) appendBounded(log, entry.second);
        // Queued steps look up their id, find it gone and leave without writing.
        core_->unstored.clear();
        if (!text.isEmpty()) appendBounded(log, text);
        return core_->log->writeNow(log);
    } catch (...) {
        return false;
    }
}

CrashLogStore& CrashReporter::log() const { return *core_->log; }

// Only a caller that got true may call endUpload; another would free a slot it does not hold.
bool CrashReporter::tryBeginUpload() {
    if (core_->uploading) return false;
    core_->uploading = true;
    return true;
}

void CrashReporter::endUpload() { core_->uploading = false; }

}  // namespace orvel
