/*
 * Keeps one JSON object in memory and mirrors it to a file, either before a change returns or
 * through a background thread. Both ways end in `persistNow`, which writes the whole object rather
 * than the single change. Locks nest in a fixed order: `fileMutex_` before the store's `mutex_`,
 * and `mutex_` before the writer's own mutex, which the writer gives up before it calls back into
 * the store. The first background change starts the thread, and destroying the store joins it.
 */
#include "core/storage/PreferencesStore.h"

#include "core/CoreLog.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPromise>
#include <QSaveFile>
#include <QStandardPaths>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core/storage/PrivateFiles.h"

namespace orvel {

// One thread that writes the newest state whenever changes are waiting; waiting changes share a write.
class PreferencesStore::Writer {
public:
    explicit Writer(PreferencesStore& store) : store_(store), thread_([this] { run(); }) {}
    // Requests queued before the stop are still written, because `run` returns only on an empty
    // queue. The store's `mutex_` must not be held here: the thread needs it in `persistNow`, and
    // the join would never end.
    ~Writer() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    QFuture<bool> request() {
        auto promise = std::make_shared<QPromise<bool>>();
        promise->start();
        QFuture<bool> future = promise->future();
        {
            std::lock_guard lock(mutex_);
            waiting_.push_back(std::move(promise));
        }
        wake_.notify_one();
        return future;
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        while (true) {
            // The condition is tested before sleeping, so a request queued during a write is
            // picked up here although its signal found nobody waiting.
            wake_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
            if (waiting_.empty()) return;  // stopping with nothing left
            auto batch = std::move(waiting_);
            waiting_.clear();
            // Released for the write: `setLater` asks for this mutex while holding the store's
            // `mutex_`, which `persistNow` needs, so keeping it would deadlock the two threads.
            lock.unlock();
            // The state is read after the batch was taken, so it holds every change of the batch.
            const bool ok = store_.persistNow();
            for (auto& promise : batch) {
                promise->addResult(ok);
                promise->finish();
            }
            lock.lock();
        }
    }

    PreferencesStore& store_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::shared_ptr<QPromise<bool>>> waiting_;
    bool stop_ = false;
    // Declared last so that the mutex, condition and queue are built before the thread starts
    // using them.
    std::thread thread_;
};

namespace {

QFuture<bool> readyFuture(bool value) {
    QPromise<bool> promise;
    promise.start();
    promise.addResult(value);
    promise.finish();
    return promise.future();
}

}  // namespace

PreferencesStore::PreferencesStore(QString filePath) : path_(std::move(filePath)) {
    QMutexLocker lock(&mutex_);
    loadLocked();
}

PreferencesStore::~PreferencesStore() { writer_.reset(); }

QString PreferencesStore::dataDirectory() {
    const QByteArray overridden = qgetenv("ORVEL_DATA_DIR");
    if (!overridden.isEmpty()) return QString::fromLocal8Bit(overridden);
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString PreferencesStore::defaultFilePath() {
    return QDir(dataDirectory()).filePath(QStringLiteral("preferences.json"));
}

void PreferencesStore::loadLocked() {
    QFile file(path_);
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) {
        lastError_ = file.errorString();
        qCWarning(lcCore) << "preferences unreadable; starting with defaults";
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON whose top level is an array fails this test too, and is moved aside like text
    // that does not parse.
    if (error.error == QJsonParseError::NoError && doc.isObject()) {
        values_ = doc.object();
        return;
    }
    const QString aside = path_ + QStringLiteral(".corrupt-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    QFile::rename(path_, aside);
    qCWarning(lcCore) << "preferences did not parse; moved aside, starting with defaults";
}

// Suppose one thread sets a value to 1 and another then sets it to 2. Whichever gets the file lock
// second takes its snapshot second, so it writes 2; with snapshots taken outside that lock, an
// older 1 could land last.
bool PreferencesStore::persistNow() {
    // Taking the snapshot under the file lock keeps the file moving forward through the states.
    QMutexLocker fileLock(&fileMutex_);
    QByteArray bytes;
    {
        QMutexLocker lock(&mutex_);
        bytes = QJsonDocument(values_).toJson(QJsonDocument::Compact);
    }
    ensurePrivateDirectory(QFileInfo(path_).absolutePath());
    QSaveFile file(path_);
    bool ok = file.open(QIODevice::WriteOnly);
    // Set while the temporary file is still empty, so the values are not written first and
    // restricted afterwards.
    if (ok) file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write counts as a failure: `commit` is skipped, the temporary file is dropped and
    // the previous file stays as it was.
    if (ok) ok = file.write(bytes) == bytes.size();
    if (ok) ok = file.commit();
    if (!ok) {
        QMutexLocker lock(&mutex_);
        lastError_ = file.errorString();
    }
    return ok;
}

QJsonObject PreferencesStore::all() const {
    QMutexLocker lock(&mutex_);
    return values_;
}

std::optional<QJsonValue> PreferencesStore::get(const QString& key) const {
    QMutexLocker lock(&mutex_);
    auto it = values_.constFind(key);
    if (it == values_.constEnd()) return std::nullopt;
    return it.value();
}

bool PreferencesStore::contains(const QString& key) const {
    QMutexLocker lock(&mutex_);
    return values_.contains(key);
}

bool PreferencesStore::set(const QString& key, const QJsonValue& value) {
    {
        QMutexLocker lock(&mutex_);
        values_.insert(key, value);
    }
    return persistNow();
}

bool PreferencesStore::remove(const QString& key) {
    {
        QMutexLocker lock(&mutex_);
        // An absent key is a success without a write, as memory does not change.
        if (!values_.contains(key)) return true;
        values_.remove(key);
    }
    return persistNow();
}

bool PreferencesStore::clear() {
    {
        QMutexLocker lock(&mutex_);
        values_ = QJsonObject();
    }
    return persistNow();
}

QFuture<bool> PreferencesStore::setLater(const QString& key, const QJsonValue& value) {
    QMutexLocker lock(&mutex_);
    values_.insert(key, value);
    // Created under `mutex_`, so two threads making their first background change cannot start two
    // writers.
    if (!writer_) writer_ = std::make_unique<Writer>(*this);
    // Queued while the lock is held, so requests reach the writer in change order.
    return writer_->request();
}

QFuture<bool> PreferencesStore::removeLater(const QString& key) {
    QMutexLocker lock(&mutex_);
    if (!values_.contains(key)) return readyFuture(true);
    values_.remove(key);
    if (!writer_) writer_ = std::make_unique<Writer>(*this);
    return writer_->request();
}

QString PreferencesStore::lastError() const {
    QMutexLocker lock(&mutex_);
    return lastError_;
}

QCoro::Task<std::optional<QJsonValue>> AsyncPreferences::get(QString key) const { co_return store_->get(key); }
QCoro::Task<QJsonObject> AsyncPreferences::getAll() const { co_return store_->all(); }
QCoro::Task<bool> AsyncPreferences::set(QString key, QJsonValue value) {
    // The change is in memory before the first suspension; what is awaited is the file write. A
    // false result therefore means the file lacks the change, not that memory does.
    const QFuture<bool> written = store_->setLater(key, value);
    co_return co_await written;
}

QCoro::Task<bool> AsyncPreferences::remove(QString key) {
    const QFuture<bool> written = store_->removeLater(key);
    co_return co_await written;
}

std::shared_ptr<PreferencesStore> processPreferences() {
    // Initialization of a local static is thread-safe, so callers racing on first use still get
    // the same store.
    static std::shared_ptr<PreferencesStore> store =
        std::make_shared<PreferencesStore>(PreferencesStore::defaultFilePath());
    return store;
}

}  // namespace orvel
