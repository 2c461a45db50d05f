#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>
#include <stdexcept>

namespace orvel {

// A failure of the platform's secure store. Never to be read as "absent".
class SecureStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The platform's store stayed locked: its unlock was cancelled or refused. Not "absent" either, and
// never a reason to make a new key.
class SecureStoreLockedError : public SecureStoreError {
public:
    using SecureStoreError::SecureStoreError;
};

// The platform's secure key-value store (tokens, keys). Reads answer none only when the key is absent.
class SecureStore {
public:
    virtual ~SecureStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};

// The keychain service of the data folder in use: "Orvel" for the standard folder, and one of its own
// for a folder moved by ORVEL_DATA_DIR, so two data folders never share their tokens and keys.
QString keychainServiceFor(const QString& dataFolder, const QString& standardFolder);
QString keychainServiceOfThisProcess();

// The platform's secure store through QtKeychain, under the given service name.

class KeychainSecureStore : public SecureStore {
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("Orvel"));
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString service_;
};

}  // namespace orvel
