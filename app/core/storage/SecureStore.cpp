#include "core/storage/SecureStore.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace orvel {

QCoro::Task<std::optional<QString>> InMemorySecureStore::read(QString key) {
    if (failAll || failingReads.contains(key)) throw SecureStoreError("secure store read failed");
    auto it = entries.constFind(key);
    if (it == entries.constEnd()) co_return std::nullopt;
    co_return it.value();
}

QCoro::Task<> InMemorySecureStore::write(QString key, QString value) {
    if (failAll || failingWrites.contains(key)) throw SecureStoreError("secure store write failed");
    entries.insert(key, value);
    writeLog << QStringLiteral("write:") + key;
    co_return;
}

QCoro::Task<> InMemorySecureStore::remove(QString key) {
    if (failAll || failingWrites.contains(key)) throw SecureStoreError("secure store write failed");
    entries.remove(key);
    writeLog << QStringLiteral("remove:") + key;
    co_return;
}

KeychainSecureStore::KeychainSecureStore(QString service) : service_(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    QKeychain::ReadPasswordJob job(service_);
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
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        throw SecureStoreError("secure store delete failed");
}

}  // namespace orvel
