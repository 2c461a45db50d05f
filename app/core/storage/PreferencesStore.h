#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QJsonObject>
#include <QJsonValue>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace orvel {

// The process-wide preferences: one JSON object in a file of the application-data folder.
// Every value is a JSON bool, number, string or list of strings. Each change is written with an
// atomic replace, in the order the changes were made. A file that does not parse is moved aside
// ("<name>.corrupt-<ms>") and the store starts empty.
//
// set/remove/clear change memory and write the file before they return. setLater/removeLater
// change memory at once and leave the file to one writer thread, which writes the newest state;
// several changes queued meanwhile share one write. Both kinds keep the file in change order.
class PreferencesStore {
public:
    explicit PreferencesStore(QString filePath);
    ~PreferencesStore();  // finishes queued writes
    PreferencesStore(const PreferencesStore&) = delete;
    PreferencesStore& operator=(const PreferencesStore&) = delete;

    // The file of this process: ORVEL_DATA_DIR when set, else the application-data folder.
    static QString defaultFilePath();
    static QString dataDirectory();

    const QString& filePath() const { return path_; }
    QJsonObject all() const;
    std::optional<QJsonValue> get(const QString& key) const;
    bool contains(const QString& key) const;
    // Return false when the file could not be written; memory holds the change either way.
    bool set(const QString& key, const QJsonValue& value);
    bool remove(const QString& key);
    bool clear();
    // The same changes with the file written in the background; the future gives the write's result.
    QFuture<bool> setLater(const QString& key, const QJsonValue& value);
    QFuture<bool> removeLater(const QString& key);
    // The last file error, for diagnostics (never holds a value).
    QString lastError() const;

private:
    class Writer;
    bool persistNow();
    void loadLocked();

    QString path_;
    mutable QMutex mutex_;  // values_ and lastError_
    QMutex fileMutex_;      // one file write at a time; taken before mutex_
    QJsonObject values_;
    QString lastError_;
    std::unique_ptr<Writer> writer_;
};

// The asynchronous face of the same store, without a cache of its own: every call reaches the store.
// set and remove change the store's memory at once and finish when the file is written.
class AsyncPreferences {
public:
    explicit AsyncPreferences(std::shared_ptr<PreferencesStore> store) : store_(std::move(store)) {}
    QCoro::Task<std::optional<QJsonValue>> get(QString key) const;
    QCoro::Task<QJsonObject> getAll() const;
    QCoro::Task<bool> set(QString key, QJsonValue value);
    QCoro::Task<bool> remove(QString key);
    const std::shared_ptr<PreferencesStore>& store() const { return store_; }

private:
    std::shared_ptr<PreferencesStore> store_;
};

// The one store of this process, created on first use at defaultFilePath().
std::shared_ptr<PreferencesStore> processPreferences();

}  // namespace orvel
