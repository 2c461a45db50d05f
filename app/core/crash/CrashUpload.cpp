/*
 * Posts the stored crash records in a single request and, once it is accepted, takes them out of
 * the log. uploadCrashReports holds the reporter's upload slot throughout, and its removal runs as
 * a step on the write chain, so it cannot interleave with a record being appended.
 */
#include "core/crash/CrashUpload.h"

#include "core/CoreLog.h"

#include <QCoroFuture>
#include <QLoggingCategory>
#include <QStringList>

#include "core/crash/CrashLogStore.h"
#include "core/crash/CrashReporter.h"
#include "core/settings/SettingsStore.h"

namespace orvel {
namespace {

// Frees the slot on every way out of the coroutine, exceptions included, but only if this object
// obtained it.
class UploadSlot {
public:
    explicit UploadSlot(CrashReporter& reporter) : reporter_(reporter), held_(reporter.tryBeginUpload()) {}
    ~UploadSlot() {
        if (held_) reporter_.endUpload();
    }
    bool held() const { return held_; }

private:
    CrashReporter& reporter_;
    bool held_;
};

QCoro::Task<> runIgnoringFailures(std::shared_ptr<CrashReporter> reporter, std::shared_ptr<CrashApiClient> client) {
    try {
        co_await uploadCrashReports(std::move(reporter), std::move(client));
    } catch (...) {
        qCWarning(lcCore) << "crash upload failed";
    }
}

}  // namespace

QCoro::Task<int> uploadCrashReports(std::shared_ptr<CrashReporter> reporter, std::shared_ptr<CrashApiClient> client) {
    UploadSlot slot(*reporter);
    if (!slot.held()) co_return 0;
    co_await reporter->writeChain();  // every record captured so far is stored

    const QStringList read = co_await reporter->log().read();
    nlohmann::ordered_json reports = nlohmann::ordered_json::array();
    for (const QString& entry : read) {
        auto value = nlohmann::ordered_json::parse(entry.toStdString(), nullptr, false);
        // Entries that do not decode are not sent but remain in the read list. With 5 entries and
        // 1 malformed, 4 are sent and all 5 are removed after a success.
        if (value.is_object()) reports.push_back(std::move(value));
    }
    if (reports.empty()) co_return 0;
    // Counted now, because the array is moved into the body next.
    const int sent = static_cast<int>(reports.size());

    nlohmann::ordered_json body;
    body["reports"] = std::move(reports);
    const QString path = QString::fromLatin1(crashUploadPath);
    const bool accepted = co_await client->postJson(path, std::move(body));
    if (!accepted) co_return 0;

    // Removed by value, once per entry read, so a record captured during the request stays even
    // when the log was trimmed meanwhile.
    CrashLogStore* log = &reporter->log();
    CrashReporter::Step removal = [log, read]() -> QCoro::Task<> {
        QStringList current = co_await log->read();
        for (const QString& entry : read) current.removeOne(entry);
        co_await log->write(current);
    };
    // Kept out of the co_await expression (GCC 12: core/async/Spawn.cpp).
    const QFuture<void> removed = reporter->enqueue(std::move(removal));
    // Rethrows a failed removal, so the caller gets an exception instead of a count although the
    // reports were accepted.
    co_await removed;
    co_return sent;
}

bool startCrashUploadIfAllowed(std::shared_ptr<CrashReporter> reporter, const SettingsStore& settings, bool signedIn,
                               std::shared_ptr<CrashApiClient> client) {
    if (!signedIn || !client || !settings.crashReportsEnabled()) return false;
    // The task is dropped and runs on; the shared pointers moved into it keep the reporter and
    // client alive. True means started, not sent.
    runIgnoringFailures(std::move(reporter), std::move(client));
    return true;
}

}  // namespace orvel
