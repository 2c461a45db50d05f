#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

#include "data/store/AppDatabase.h"

namespace orvel::data {

class Connection;

// The user id that names the file and the key when nobody is signed in.
inline const QString kLocalUserId = QStringLiteral("me");

// "orvel_u" + the user id with every character outside A-Z, a-z, 0-9, "_" and "-" replaced by
// "_" + ".db".
QString userDatabaseFileName(const QString& userId);
QString userDatabasePath(const QString& directory, const QString& userId);
// The signed-in user's id, or "me" without one.
QString storeUserIdOf(const std::optional<QString>& signedInUserId);

// The user's encrypted database, returned at once; the file is opened, keyed and migrated by
// its worker before the first statement runs. Errors reach that first statement. Every page is
// then read on a read-only connection beside the first reads; a write waits until that check has
// passed, and a damaged file fails every statement from then on without a byte written.
std::shared_ptr<AppDatabase> openUserDatabase(const QString& directory, const QString& userId, const QString& key);
std::shared_ptr<AppDatabase> openEncryptedDatabase(const QString& path, const QString& key);

// The steps run on a new connection, in order: refuse a build without encryption (probed with
// "PRAGMA cipher_version", which answers before keying), key with "PRAGMA hexkey", prove the key
// with a count of sqlite_master, read every page when the open itself writes (a new or older schema, a file without
// the log), create or upgrade the schema in one transaction together with user_version (a newer version is refused),
// switch foreign keys on, then keep a write-ahead log (read back; refused when the file cannot) with full syncs
// and an 8 MiB page cache.
void setupEncryptedConnection(Connection& connection, const QString& key);

// The raw key one open derived from its passphrase (hexadecimal, cleared when it goes): a second
// connection to the same file keyed with it skips SQLCipher's key derivation.
struct DerivedFileKey {
    DerivedFileKey() = default;
    DerivedFileKey(const DerivedFileKey&) = delete;
    DerivedFileKey& operator=(const DerivedFileKey&) = delete;
    ~DerivedFileKey() { rawHex.fill('\0'); }
    QByteArray rawHex;
};

// The key SQLCipher derives from `key` for the file at `path`: PBKDF2 over the key's 32 bytes with
// the file's salt (its first 16 bytes) and the library's own algorithm and iteration count, asked
// of `connection`. Empty for a file with no salt yet, a plain SQLite file, or a derivation this
// build does not know.
QByteArray deriveFileKey(Connection& connection, const QString& path, const QString& key);
// As above, keyed with the raw key derived here (once, for both connections of an open), which
// `derived` then holds; where the raw key does not open the file, with the passphrase after all.
void setupEncryptedConnection(Connection& connection, const QString& path, const QString& key, DerivedFileKey& derived);
// Throws SqlError (SQLITE_CORRUPT or the read's own code) unless every page of the file reads.
void requireReadableFile(Connection& connection);
// A read-only connection to the file, keyed; for the check of every page. With `derived` holding a
// raw key, keyed with it.
std::unique_ptr<Connection> openCheckConnection(const QString& path, const QString& key,
                                                const DerivedFileKey* derived = nullptr);
// Checkpoints the log into the file when the database closes.
void closeEncryptedConnection(Connection& connection);
// Throws std::invalid_argument unless the key is 64 lower-case hexadecimal digits.
void requireDatabaseKeyForm(const QString& key);
// Creates the schema in a new file or upgrades an older one, in one transaction with user_version.
void migrateSchema(Connection& connection);

}  // namespace orvel::data
