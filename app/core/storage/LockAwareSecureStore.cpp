/*
 * Wraps another secure store so that requests run one at a time and a locked password store gets
 * an error of its own. `guarded` takes reads, writes and removes along one path: wait for the
 * turn, probe the lock, run the inner request, probe again where the outcome leaves doubt, then
 * answer, rethrow or report the lock. The shared status ties requests together: a refusal recorded
 * by one makes those queued behind it fail before they reach the inner store.
 */
#include "core/storage/LockAwareSecureStore.h"

#include <QCoroSignal>

#include "core/CoreLog.h"

namespace orvel {

const Provider<std::shared_ptr<KeyringStatus>> keyringStatusProvider(QStringLiteral("keyringStatusProvider"), [](Ref&) {
    return std::make_shared<KeyringStatus>();
});

void KeyringStatus::setWaitingForUnlock(bool waiting) {
    if (waiting_ == waiting) return;
    waiting_ = waiting;
    emit changed();
}

void KeyringStatus::setRefused(bool refused) {
    if (refused_ == refused) return;
    refused_ = refused;
    emit changed();
}

LockAwareSecureStore::LockAwareSecureStore(std::shared_ptr<SecureStore> inner, KeyringLockProbe probe,
                                           std::shared_ptr<KeyringStatus> status, KeyringEntryProbe entries)
    : inner_(std::move(inner)),
      probe_(std::move(probe)),
      entries_(std::move(entries)),
      status_(std::move(status)),
      gate_(std::make_unique<SecureStoreGate>()) {}

LockAwareSecureStore::~LockAwareSecureStore() = default;

// One `released` may wake several waiters, so each tests `busy_` again: the first to resume sets
// it, and the others wait for the next signal.
QCoro::Task<> LockAwareSecureStore::takeTurn() {
    while (busy_) co_await qCoro(gate_.get(), &SecureStoreGate::released);
    busy_ = true;
}

void LockAwareSecureStore::releaseTurn() {
    busy_ = false;
    emit gate_->released();
}

namespace {

struct TurnRelease {
    std::function<void()> release;
    ~TurnRelease() { release(); }
};

SecureStoreLockedError stayedLockedError() { return SecureStoreLockedError("the password store stayed locked"); }

}  // namespace

QCoro::Task<KeyringLock> LockAwareSecureStore::begin() {
    // Tested once the turn is held, so a request that queued behind a refused one fails here and
    // opens no second prompt.
    if (status_->refused()) throw stayedLockedError();
    const KeyringLock before = probe_ ? co_await probe_() : KeyringLock::unknown;
    if (before == KeyringLock::locked) {
        qCInfo(lcCore) << "the password store is locked; its unlock prompt is open";
        status_->setWaitingForUnlock(true);
    }
    co_return before;
}

QCoro::Task<bool> LockAwareSecureStore::stayedLocked(KeyringLock before, bool failed, const QString* foundNothing) {
    // A read that found nothing is probed again even if the store was not locked before, since it
    // may have locked in between.
    if (before != KeyringLock::locked && !foundNothing) co_return false;
    const KeyringLock after = probe_ ? co_await probe_() : KeyringLock::unknown;
    status_->setWaitingForUnlock(false);
    if (after != KeyringLock::locked) co_return false;
    if (!failed) {
        if (!foundNothing) co_return false;
        // Nothing found in a locked store: absent only when the store says so.
        const KeyringEntry entry = entries_ ? co_await entries_(*foundNothing) : KeyringEntry::unknown;
        if (entry == KeyringEntry::absent) co_return false;
    }
    qCWarning(lcCore) << "the password store stayed locked";
    status_->setRefused(true);
    co_return true;
}

QCoro::Task<std::optional<QString>> LockAwareSecureStore::guarded(Op op, QString key, QString value) {
    co_await takeTurn();
    // Made right after the turn is taken, so the turn is given back on each way out, including the
    // throw in `begin` after a refusal.
    TurnRelease turn{[this] { releaseTurn(); }};
    const KeyringLock before = co_await begin();
    std::optional<QString> answer;
    std::exception_ptr failure;
    try {
        switch (op) {
            case Op::read:
                answer = co_await inner_->read(key);
                break;
            case Op::write:
                co_await inner_->write(key, value);
                answer = value;
                break;
            case Op::remove:
                co_await inner_->remove(key);
                answer = QString();
                break;
        }
    } catch (const SecureStoreError&) {
        // Kept for later because `co_await` is not allowed inside a catch handler, and
        // `stayedLocked` has to be awaited before the error is chosen.
        failure = std::current_exception();
    }
    const bool foundNothing = op == Op::read && !failure && !answer;
    if (co_await stayedLocked(before, failure != nullptr, foundNothing ? &key : nullptr)) throw stayedLockedError();
    if (failure) std::rethrow_exception(failure);
    co_return answer;
}

QCoro::Task<std::optional<QString>> LockAwareSecureStore::read(QString key) {
    return guarded(Op::read, std::move(key), {});
}

QCoro::Task<> LockAwareSecureStore::write(QString key, QString value) {
    co_await guarded(Op::write, std::move(key), std::move(value));
}

QCoro::Task<> LockAwareSecureStore::remove(QString key) { co_await guarded(Op::remove, std::move(key), {}); }

}  // namespace orvel
