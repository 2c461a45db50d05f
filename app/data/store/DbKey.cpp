/*
 * Finds or creates the key of a user's database. The order matters: the stored key is read first,
 * the file is checked next, and only then is a new key made.
 */
#include "data/store/DbKey.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include "core/storage/SecureStore.h"
#include "data/db/DbErrors.h"
#include "data/store/StoreErrors.h"

namespace orvel::data {

QString databaseKeyName(const QString& userId) { return QStringLiteral("orvel.dbkey.") + userId; }

QCoro::Task<QString> loadOrCreateDbKey(SecureStore& store, QString userId, QString databasePath) {
    const QString name = databaseKeyName(userId);
    if (std::optional<QString> stored = co_await store.read(name)) co_return *stored;
    // A fresh key would not open a file encrypted with the lost one.
    if (QFileInfo::exists(databasePath))
        throw MissingKeyError(
            QStringLiteral("No database key is stored for an existing database file; the file is "
                           "left as it is"));
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray bytes(reinterpret_cast<const char*>(words), sizeof words);
    const QString key = QString::fromLatin1(bytes.toHex());
    // Awaited before returning, so a failed write throws and no caller gets a key that was not
    // saved.
    co_await store.write(name, key);
    co_return key;
}

}  // namespace orvel::data
