/*
 * Keeps the preferences as one JSON object in memory and mirrors it to a file. The constructor
 * loads the file, reads are answered from memory, and a change rewrites the whole file before the
 * call returns. One mutex guards the values and the last error; the methods ending in Locked
 * expect the caller to hold it already.
 */
#include "foundation/storage/PreferencesStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcPrefs, "orvel.foundation.prefs")

namespace orvel {

PreferencesStore::PreferencesStore(QString filePath) : path_(std::move(filePath)) {
    QMutexLocker lock(&mutex_);
    loadLocked();
}

QString PreferencesStore::dataDirectory() {
    // The environment variable wins over the platform's folder; set but empty counts as unset.
    const QByteArray overridden = qgetenv("ORVEL_DATA_DIR");
    if (!overridden.isEmpty()) return QString::fromLocal8Bit(overridden);
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString PreferencesStore::defaultFilePath() { return QDir(dataDirectory()).filePath(QStringLiteral("preferences.json")); }

void PreferencesStore::loadLocked() {
    QFile file(path_);
    // A missing file is the normal first run: the values stay empty and no error is recorded.
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) {
        lastError_ = file.errorString();
        qCWarning(lcPrefs) << "preferences unreadable; starting with defaults";
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError && doc.isObject()) {
        values_ = doc.object();
        return;
    }
    // Renaming keeps the next save from overwriting the unparsed content. At clock value
    // 1700000000000 the name ends in ".corrupt-1700000000000". Valid JSON that is not an object,
    // such as an array, ends up here too.
    const QString aside = path_ + QStringLiteral(".corrupt-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    QFile::rename(path_, aside);
    qCWarning(lcPrefs) << "preferences did not parse; moved aside, starting with defaults";
}

bool PreferencesStore::persistLocked() {
    QDir().mkpath(QFileInfo(path_).absolutePath());
    // QSaveFile writes to a temporary file and replaces the real one in commit(), so a failed save
    // leaves the previous file whole. Errors from write() also surface there.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) {
        lastError_ = file.errorString();
        return false;
    }
    file.write(QJsonDocument(values_).toJson(QJsonDocument::Compact));
    if (!file.commit()) {
        lastError_ = file.errorString();
        return false;
    }
    return true;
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
    QMutexLocker lock(&mutex_);
    // Memory changes before the file does: a false result means the save failed, while readers
    // already see the new value.
    values_.insert(key, value);
    return persistLocked();
}

bool PreferencesStore::remove(const QString& key) {
    QMutexLocker lock(&mutex_);
    // Removing an absent key counts as success and skips the disk write.
    if (!values_.contains(key)) return true;
    values_.remove(key);
    return persistLocked();
}

bool PreferencesStore::clear() {
    QMutexLocker lock(&mutex_);
    values_ = QJsonObject();
    return persistLocked();
}

QString PreferencesStore::lastError() const {
    QMutexLocker lock(&mutex_);
    return lastError_;
}

// These wrappers never suspend, so the store call, file write included, runs on the calling
// thread.
QCoro::Task<std::optional<QJsonValue>> AsyncPreferences::get(QString key) const { co_return store_->get(key); }
QCoro::Task<QJsonObject> AsyncPreferences::getAll() const { co_return store_->all(); }
QCoro::Task<bool> AsyncPreferences::set(QString key, QJsonValue value) { co_return store_->set(key, value); }
QCoro::Task<bool> AsyncPreferences::remove(QString key) { co_return store_->remove(key); }

std::shared_ptr<PreferencesStore> processPreferences() {
    // The first call fixes the path and reads the file; an override of the data folder must be set
    // before it.
    static std::shared_ptr<PreferencesStore> store = std::make_shared<PreferencesStore>(PreferencesStore::defaultFilePath());
    return store;
}

}  // namespace orvel
