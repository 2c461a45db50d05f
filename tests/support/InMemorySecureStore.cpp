/*
 * Keeps the secrets in a hash and logs successful changes, with failures chosen by key or for all
 * calls. The throws sit inside coroutines, so a caller meets them when it awaits the task.
 */
#include "support/InMemorySecureStore.h"

namespace orvel::test {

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
    // Removal shares `failingWrites` with `write`; a failed one leaves both entries and log
    // untouched.
    if (failAll || failingWrites.contains(key)) throw SecureStoreError("secure store write failed");
    entries.remove(key);
    writeLog << QStringLiteral("remove:") + key;
    co_return;
}

}  // namespace orvel::test
