#pragma once

#include <QCoroTask>
#include <QString>

namespace orvel {
class SecureStore;
}

namespace orvel::data {

// "orvel.dbkey." + the user id, unchanged.
QString databaseKeyName(const QString& userId);

// The user's database key from the secure store; a new one (32 random bytes as 64 lower-case hex
// digits from the system's secure source) when none is stored, returned after it is written.
// Never makes a key over an existing file: when `databasePath` exists and no key is stored the
// call fails with DbStateError and the file is left alone. A read error fails the call too.
QCoro::Task<QString> loadOrCreateDbKey(SecureStore& store, QString userId, QString databasePath);

}  // namespace orvel::data
