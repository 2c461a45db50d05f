/*
 * Keeps the two session tokens under two fixed keys of a SecureStore. Saves and deletes first take
 * a turn from one shared queue and then touch both keys in the same order; reads go straight to
 * the store without a turn.
 */
#include "account/session/SessionStore.h"

#include "core/storage/SecureStore.h"
#include "data/session/SessionProviders.h"

namespace orvel::account {

SecureSessionStore::SecureSessionStore(std::shared_ptr<SecureStore> store) : store_(std::move(store)) {}

QCoro::Task<std::optional<QString>> SecureSessionStore::readAccessToken() {
    const QString key = QLatin1String(accessKey);
    co_return co_await store_->read(key);
}

QCoro::Task<std::optional<QString>> SecureSessionStore::readRefreshToken() {
    const QString key = QLatin1String(refreshKey);
    co_return co_await store_->read(key);
}

QCoro::Task<> SecureSessionStore::saveTokens(QString access, QString refresh) {
    const QString first = QLatin1String(accessKey);
    const QString second = QLatin1String(refreshKey);
    // The turn is a local of the coroutine, so it is held across both writes and given up when the
    // coroutine ends, also when a write throws.
    const SerialQueue::Turn turn = co_await writes_.turn();
    co_await store_->write(first, access);
    co_await store_->write(second, refresh);
}

QCoro::Task<> SecureSessionStore::deleteTokens() {
    const QString first = QLatin1String(accessKey);
    const QString second = QLatin1String(refreshKey);
    // Deletes share the queue with saves, so a sign-out cannot remove one key while a save is
    // between its two writes.
    const SerialQueue::Turn turn = co_await writes_.turn();
    co_await store_->remove(first);
    co_await store_->remove(second);
}

const Provider<std::shared_ptr<SecureSessionStore>> secureSessionStoreProvider(
    QStringLiteral("secureSessionStoreProvider"),
    [](Ref& ref) { return std::make_shared<SecureSessionStore>(ref.watch(data::secureStoreProvider)); });

}  // namespace orvel::account
