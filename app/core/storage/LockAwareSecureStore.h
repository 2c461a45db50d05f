#pragma once

#include <QObject>
#include <memory>

#include "core/providers/Providers.h"
#include "core/storage/KeyringLock.h"
#include "core/storage/SecureStore.h"

namespace orvel {

// What the user is waiting on while the platform's password store is locked.
class KeyringStatus : public QObject {
    Q_OBJECT

public:
    // An unlock prompt of the password store is open for one of this program's requests.
    bool waitingForUnlock() const { return waiting_; }
    // The last unlock was refused: requests fail at once until `tryAgain`.
    bool refused() const { return refused_; }
    void setWaitingForUnlock(bool waiting);
    void setRefused(bool refused);
    // The user asks again: the next request may open the unlock prompt once more.
    void tryAgain() { setRefused(false); }

signals:
    void changed();

private:
    bool waiting_ = false;
    bool refused_ = false;
};

// The one status of this program's password store; never rebuilt.
extern const Provider<std::shared_ptr<KeyringStatus>> keyringStatusProvider;

// Wakes the requests waiting for their turn.
class SecureStoreGate : public QObject {
    Q_OBJECT

signals:
    void released();
};

// A secure store that knows the platform's store can be locked: requests go one at a time (one
// unlock prompt, never a second at once), `status` says while a prompt is open, and a failure of a
// store that stayed locked is SecureStoreLockedError. So is a read that finds nothing while the store
// is locked, unless `entries` finds the entry absent: a cancelled unlock answers "not found", which
// must never pass for a missing key. After a refusal every request fails at once until the status's
// `tryAgain`.
class LockAwareSecureStore : public SecureStore {
public:
    LockAwareSecureStore(std::shared_ptr<SecureStore> inner, KeyringLockProbe probe,
                         std::shared_ptr<KeyringStatus> status, KeyringEntryProbe entries = {});
    ~LockAwareSecureStore() override;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    enum class Op { read, write, remove };
    // Runs one request in its turn; a write or remove answers a value when it is done.
    QCoro::Task<std::optional<QString>> guarded(Op op, QString key, QString value);
    QCoro::Task<> takeTurn();
    void releaseTurn();
    // Before a request: refused stays refused; a locked store shows the prompt's notice.
    QCoro::Task<KeyringLock> begin();
    // After it: true when the store is locked now and the request failed or its read found nothing
    // behind the lock (the notice goes either way).
    QCoro::Task<bool> stayedLocked(KeyringLock before, bool failed, const QString* foundNothing);

    std::shared_ptr<SecureStore> inner_;
    KeyringLockProbe probe_;
    KeyringEntryProbe entries_;
    std::shared_ptr<KeyringStatus> status_;
    std::unique_ptr<SecureStoreGate> gate_;
    bool busy_ = false;
};

}  // namespace orvel
