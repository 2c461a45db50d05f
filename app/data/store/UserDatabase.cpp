#include "data/store/UserDatabase.h"

#include <QDir>
#include <QRegularExpression>
#include <stdexcept>

#include "core/storage/PrivateFiles.h"
#include "data/db/Connection.h"
#include "data/db/DbErrors.h"

namespace orvel::data {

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
            c.execute(schema::upgradeFromVersion1());
        }
        c.executeUncached(QStringLiteral("PRAGMA user_version = %1").arg(schema::kVersion));
        c.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        if (c.inTransaction()) c.executeUncached(QStringLiteral("ROLLBACK"));
        throw;
    }
}

void setupEncryptedConnection(Connection& c, const QString& key) {
    const ResultRows probe = c.query(QStringLiteral("PRAGMA cipher_version"));
    if (probe.empty() || probe.front().values().empty() || isNull(probe.front().values().front()))
        throw DbStateError(QStringLiteral("SQLite собран без шифрования — база не будет открыта"));
    c.executeUncached(QStringLiteral("PRAGMA hexkey = '") + key + u'\'');
    try {
        c.queryValue(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const SqlError& e) {
        throw SqlError(e.code(), e.extendedCode(),
                       QStringLiteral("The key does not open the database file (%1)").arg(QString::fromUtf8(e.what())));
    }
    migrateSchema(c);
    c.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    // A commit costs one sync of the log, and a committed delivery is durable before it is
    // acknowledged. Older files switch here.
    const SqlValue mode = c.queryValue(QStringLiteral("PRAGMA journal_mode = WAL"));
    const QString* modeText = std::get_if<QString>(&mode);
    if (!modeText || modeText->compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        throw DbStateError(QStringLiteral("The database cannot keep a write-ahead log"));
    c.execute(QStringLiteral("PRAGMA synchronous = FULL"));
}

void closeEncryptedConnection(Connection& c) {
    // Folds the log back into the file, so a closed database is one file again.
    c.queryValue(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

std::shared_ptr<AppDatabase> openEncryptedDatabase(const QString& path, const QString& key) {
    DatabaseOptions options;
    options.path = path;
    options.precheck = [key] { requireDatabaseKeyForm(key); };
    options.setup = [key, path](Connection& c) {
        setupEncryptedConnection(c, key);
        // Journal files take the database file's mode.
        restrictToOwner(path);
    };
    options.teardown = &closeEncryptedConnection;
    return std::make_shared<AppDatabase>(std::move(options));
}

std::shared_ptr<AppDatabase> openUserDatabase(const QString& directory, const QString& userId, const QString& key) {
    return openEncryptedDatabase(userDatabasePath(directory, userId), key);
}

}  // namespace orvel::data
