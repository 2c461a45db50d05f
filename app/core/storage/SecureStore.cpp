/*
 * Stores secrets through QtKeychain under a service name derived from the data folder. Each
 * operation runs one job: configure it, start it, suspend until it finishes, then turn its error
 * code into an answer or a SecureStoreError.
 */
#include "core/storage/SecureStore.h"

#include <QCoroSignal>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <qt6keychain/keychain.h>

#include "core/storage/PreferencesStore.h"

namespace orvel {

// Paths are made absolute and cleaned first, so "/data/x/../y/" and "/data/y" get the same name.
// Another folder gets the first 16 hex digits of its SHA-256, that is 64 bits. Entries are looked
// up by this name, so a change to the format leaves stored ones unfound.
QString keychainServiceFor(const QString& dataFolder, const QString& standardFolder) {
    const QString folder = QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath());
    if (folder == QDir::cleanPath(QFileInfo(standardFolder).absoluteFilePath())) return QStringLiteral("Orvel");
    const QByteArray digest = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("Orvel ") + QString::fromLatin1(digest.left(16));
}

QString keychainServiceOfThisProcess() {
    return keychainServiceFor(PreferencesStore::dataDirectory(),
                              QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

KeychainSecureStore::KeychainSecureStore(QString service) : service_(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    QKeychain::ReadPasswordJob job(service_);
    // The job lives in the coroutine's frame, which destroys it; with auto-delete on, it would
    // also delete itself after finishing.
    job.setAutoDelete(false);
    job.setKey(key);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    if (job.error() == QKeychain::EntryNotFound) co_return std::nullopt;
    if (job.error() != QKeychain::NoError) throw SecureStoreError("secure store read failed");
    co_return job.textData();
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value) {
    QKeychain::WritePasswordJob job(service_);
    job.setAutoDelete(false);
    job.setKey(key);
    job.setTextData(value);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    if (job.error() != QKeychain::NoError) throw SecureStoreError("secure store write failed");
}

QCoro::Task<> KeychainSecureStore::remove(QString key) {
    QKeychain::DeletePasswordJob job(service_);
    job.setAutoDelete(false);
    job.setKey(key);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    // Removing a missing entry succeeds, so a remove can be repeated.
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        throw SecureStoreError("secure store delete failed");
}

}  // namespace orvel
