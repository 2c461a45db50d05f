#include "data/store/UserDatabase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <fcntl.h>
#include <limits>
#include <openssl/evp.h>
#include <stdexcept>
#include <unistd.h>

#include "core/storage/PrivateFiles.h"
#include "data/DataLog.h"
#include "data/db/Connection.h"
#include "data/db/DbErrors.h"

namespace orvel::data {
namespace {

constexpr int kSqliteCorrupt = 11;

// The file is made 0600 before SQLite opens it: the log and shared-memory files take its mode.
void createPrivately(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    restrictToOwner(path);
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (QFile::exists(path + QLatin1String(suffix))) restrictToOwner(path + QLatin1String(suffix));
}

}  // namespace

QString userDatabaseFileName(const QString& userId) {
    QString safe = userId;
    for (QChar& ch : safe) {
        const char16_t c = ch.unicode();
        const bool keep =
            (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
        if (!keep) ch = u'_';
    }
    return QStringLiteral("orvel_u") + safe + QStringLiteral(".db");
}

QString userDatabasePath(const QString& directory, const QString& userId) {
    return QDir(directory).filePath(userDatabaseFileName(userId));
}

QString storeUserIdOf(const std::optional<QString>& signedInUserId) {
    return signedInUserId && !signedInUserId->isEmpty() ? *signedInUserId : kLocalUserId;
}

void requireDatabaseKeyForm(const QString& key) {
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{64}$"));
    if (!form.match(key).hasMatch()) throw std::invalid_argument("Ключ базы — 64 hex-символа");
}

void fillSendInstants(Connection& c) {
    const ResultRows rows = c.query(QStringLiteral("SELECT rowid, sent_at FROM messages"));
    int unreadable = 0;
    for (const ResultRow& row : rows) {
        SqlValue instant = qint64(0);
        try {
            instant = storedInstant(row.values()[1]);
        } catch (const DataError&) {
            ++unreadable;  // kept at 0: first in its chat, where a null instant stood before
        }
        c.execute(QStringLiteral("UPDATE messages SET sent_ms = ? WHERE rowid = ?"), {instant, row.values()[0]});
    }
    if (unreadable > 0) qCWarning(lcData) << unreadable << "stored messages have a send time that is not ISO 8601";
}

void migrateSchema(Connection& c) {
    const qint64 version = fromSql<qint64>(c.queryValue(QStringLiteral("PRAGMA user_version")));
    if (version == schema::kVersion) return;
    if (version > schema::kVersion || version < 0)
        throw DbStateError(QStringLiteral("The database has schema version %1; this version of the app knows %2")
                               .arg(version)
                               .arg(schema::kVersion));
    c.execute(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        if (version == 0) {
            for (const QString& statement : schema::creationStatements()) c.execute(statement);
        } else {
            if (version < 2) c.execute(schema::upgradeFromVersion1());
            if (version < 3) {
                c.execute(schema::upgradeFromVersion2Column());
                fillSendInstants(c);
                for (const QString& statement : schema::upgradeFromVersion2Indexes()) c.execute(statement);
            }
            for (const QString& statement : schema::upgradeFromVersion3()) c.execute(statement);
        }
        c.executeUncached(QStringLiteral("PRAGMA user_version = %1").arg(schema::kVersion));
        c.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        if (c.inTransaction()) c.executeUncached(QStringLiteral("ROLLBACK"));
        throw;
    }
}

void requireReadableFile(Connection& c) {
    // Reads every page once; a damaged one fails here, before anything is written.
    ResultRows rows;
    try {
        rows = c.query(QStringLiteral("PRAGMA quick_check"));
    } catch (const SqlError& e) {
        throw SqlError(e.code(), e.extendedCode(),
                       QStringLiteral("The database file cannot be read (%1)").arg(QString::fromUtf8(e.what())));
    }
    const bool ok = rows.size() == 1 && !rows.front().values().empty() &&
                    fromSql<QString>(rows.front().values().front()) == QLatin1String("ok");
    if (!ok) throw SqlError(kSqliteCorrupt, kSqliteCorrupt, QStringLiteral("The database file is damaged"));
}

namespace {

constexpr int kSaltBytes = 16;
constexpr int kRawKeyBytes = 32;

void requireEncryptingBuild(Connection& c) {
    const ResultRows probe = c.query(QStringLiteral("PRAGMA cipher_version"));
    if (probe.empty() || probe.front().values().empty() || isNull(probe.front().values().front()))
        throw DbStateError(QStringLiteral("SQLite собран без шифрования — база не будет открыта"));
}

bool keyOpensFile(Connection& c) {
    try {
        c.queryValue(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        return true;
    } catch (const SqlError&) {
        return false;
    }
}

void keyWithPassphrase(Connection& c, const QString& key) {
    c.executeUncached(QStringLiteral("PRAGMA hexkey = '") + key + u'\'');
    try {
        c.queryValue(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const SqlError& e) {
        throw SqlError(e.code(), e.extendedCode(),
                       QStringLiteral("The key does not open the database file (%1)").arg(QString::fromUtf8(e.what())));
    }
}

void keyWithRawKey(Connection& c, const QByteArray& rawHex) {
    c.executeUncached(QStringLiteral("PRAGMA key = \"x'") + QString::fromLatin1(rawHex) + QStringLiteral("'\""));
}

// The digest SQLCipher's PBKDF2 runs over, by the name its pragmas give (version 3 answers none: SHA-1).
const EVP_MD* kdfDigest(Connection& c) {
    SqlValue name;
    try {
        name = c.queryValue(QStringLiteral("PRAGMA cipher_default_kdf_algorithm"));
    } catch (const SqlError&) {
        return nullptr;
    }
    const QString* text = std::get_if<QString>(&name);
    if (!text) return isNull(name) ? EVP_sha1() : nullptr;
    if (*text == QLatin1String("PBKDF2_HMAC_SHA1")) return EVP_sha1();
    if (*text == QLatin1String("PBKDF2_HMAC_SHA256")) return EVP_sha256();
    if (*text == QLatin1String("PBKDF2_HMAC_SHA512")) return EVP_sha512();
    return nullptr;
}

void finishEncryptedSetup(Connection& c) {
    // A file that this open writes to (a new schema, an upgrade, the switch to the log) is read
    // through first; any other is checked beside the first reads (openEncryptedDatabase).
    const SqlValue currentMode = c.queryValue(QStringLiteral("PRAGMA journal_mode"));
    const QString* currentText = std::get_if<QString>(&currentMode);
    const bool inLog = currentText && currentText->compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    if (!inLog || fromSql<qint64>(c.queryValue(QStringLiteral("PRAGMA user_version"))) != schema::kVersion)
        requireReadableFile(c);
    migrateSchema(c);
    c.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    // A commit costs one sync of the log, and a committed delivery is durable before it is
    // acknowledged. Older files switch here.
    const SqlValue mode = c.queryValue(QStringLiteral("PRAGMA journal_mode = WAL"));
    const QString* modeText = std::get_if<QString>(&mode);
    if (!modeText || modeText->compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        throw DbStateError(QStringLiteral("The database cannot keep a write-ahead log"));
    c.execute(QStringLiteral("PRAGMA synchronous = FULL"));
    // Decrypted pages kept in memory (8 MiB, not 2): a long chat's indexes stay read, instead of
    // decrypting their pages again at every run of deliveries.
    c.execute(QStringLiteral("PRAGMA cache_size = -8192"));
}

}  // namespace

QByteArray deriveFileKey(Connection& c, const QString& path, const QString& key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray salt = file.read(kSaltBytes);
    file.close();
    // A new file has no salt yet; a plain SQLite file has none at all.
    if (salt.size() != kSaltBytes || salt.startsWith("SQLite format 3")) return {};
    const EVP_MD* digest = kdfDigest(c);
    // Answered as text by SQLCipher 3, as a number by later versions.
    const SqlValue count = c.queryValue(QStringLiteral("PRAGMA cipher_default_kdf_iter"));
    qint64 iterations = 0;
    if (const auto* number = std::get_if<qint64>(&count)) iterations = *number;
    if (const auto* text = std::get_if<QString>(&count)) iterations = text->toLongLong();
    if (!digest || iterations < 1 || iterations > std::numeric_limits<int>::max()) return {};
    QByteArray passphrase = QByteArray::fromHex(key.toLatin1());
    QByteArray raw(kRawKeyBytes, Qt::Uninitialized);
    const int ok = PKCS5_PBKDF2_HMAC(
        passphrase.constData(), int(passphrase.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
        kSaltBytes, int(iterations), digest, kRawKeyBytes, reinterpret_cast<unsigned char*>(raw.data()));
    passphrase.fill('\0');
    QByteArray rawHex = ok == 1 ? raw.toHex() : QByteArray();
    raw.fill('\0');
    return rawHex;
}

void setupEncryptedConnection(Connection& c, const QString& key) {
    requireEncryptingBuild(c);
    keyWithPassphrase(c, key);
    finishEncryptedSetup(c);
}

void setupEncryptedConnection(Connection& c, const QString& path, const QString& key, DerivedFileKey& derived) {
    requireEncryptingBuild(c);
    requireDatabaseKeyForm(key);
    derived.rawHex = deriveFileKey(c, path, key);
    bool opened = false;
    if (!derived.rawHex.isEmpty()) {
        keyWithRawKey(c, derived.rawHex);
        opened = keyOpensFile(c);
        if (!opened) {
            derived.rawHex.fill('\0');
            derived.rawHex.clear();
        }
    }
    // A new file, or a raw key that does not open it: SQLCipher derives the key itself.
    if (!opened) keyWithPassphrase(c, key);
    finishEncryptedSetup(c);
}

std::unique_ptr<Connection> openCheckConnection(const QString& path, const QString& key,
                                                const DerivedFileKey* derived) {
    auto c = std::make_unique<Connection>(path, Connection::Access::readOnly);
    if (derived && !derived->rawHex.isEmpty())
        keyWithRawKey(*c, derived->rawHex);
    else
        c->executeUncached(QStringLiteral("PRAGMA hexkey = '") + key + u'\'');
    return c;
}

void closeEncryptedConnection(Connection& c) {
    // Folds the log back into the file, so a closed database is one file again.
    c.queryValue(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

std::shared_ptr<AppDatabase> openEncryptedDatabase(const QString& path, const QString& key) {
    DatabaseOptions options;
    options.path = path;
    options.precheck = [key, path] {
        requireDatabaseKeyForm(key);
        createPrivately(path);
    };
    // Derived once by the worker's connection, read by the check's, which opens after it.
    auto derived = std::make_shared<DerivedFileKey>();
    options.setup = [key, path, derived](Connection& c) { setupEncryptedConnection(c, path, key, *derived); };
    options.teardown = &closeEncryptedConnection;
    options.openCheck = [key, path, derived] { return openCheckConnection(path, key, derived.get()); };
    options.check = &requireReadableFile;
    return std::make_shared<AppDatabase>(std::move(options));
}

std::shared_ptr<AppDatabase> openUserDatabase(const QString& directory, const QString& userId, const QString& key) {
    return openEncryptedDatabase(userDatabasePath(directory, userId), key);
}

}  // namespace orvel::data
