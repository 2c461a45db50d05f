// The per-user encrypted file: its name, its key in the secure store, keying and schema set-up
// on first use, the upgrade from version 1, and refusals that leave the file as it was.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <sys/stat.h>

#include "data/db/Connection.h"
#include "data/db/DbErrors.h"
#include "data/store/DbKey.h"
#include "data/store/StoreQueries.h"
#include "data/store/UserDatabase.h"
#include "support/FakeTime.h"
#include "support/InMemorySecureStore.h"
#include "support/StoreTesting.h"

#include <condition_variable>
#include <map>
#include <mutex>

namespace orvel::data {
using orvel::test::awaitTask;
using orvel::test::fileBytes;

namespace {

using orvel::test::InMemorySecureStore;

// Well formed, but not the key the stores here are made with, so a failure with it comes from the
// mismatch and not from the format check.
const QString kOtherKey = QStringLiteral("ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100");

// A raw keyed connection, to look at or prepare a file without the store's set-up.
std::unique_ptr<Connection> rawOpen(const QString& path, const QString& key) {
    auto c = std::make_unique<Connection>(path);
    // SQLCipher needs its key before the first page is read, so this must be the first statement
    // on the connection. The key is pasted between quotes, which works because the keys here are
    // plain hex.
    c->executeUncached(QStringLiteral("PRAGMA hexkey = '") + key + u'\'');
    return c;
}

// The schema as version 2 stored it: send times as text only, indexed as text.
QStringList versionTwoSchema() {
    // Works backwards from the current statements by taking out what came later. The text to
    // remove must match exactly: if the column's wording changes, replace() finds nothing and the
    // result silently keeps the newer column.
    QStringList statements = schema::creationStatements();
    statements[1].replace(QStringLiteral(R"(, "sent_ms" INTEGER NOT NULL DEFAULT 0)"), QString());
    // The order counts here: removing the last statement, unread_bounds, makes the index statement
    // the last one, which the next line then replaces.
    statements.removeLast();
    statements.last() = QStringLiteral("CREATE INDEX messages_by_chat ON messages (chat_id, sent_at)");
    return statements;
}

// Lists tables and indexes by name and sorts them, so they can be compared with a fixed list.
// SQLite's own objects are left out, such as the sequence table that AUTOINCREMENT brings and the
// automatic key indexes.
QStringList schemaObjects(Connection& c) {
    QStringList names;
    for (const auto& r :
         c.query(QStringLiteral("SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name")))
        names << std::get<QString>(r.values()[0]);
    return names;
}

qint64 pragmaValue(Connection& c, const char* pragma) {
    return fromSql<qint64>(c.queryValue(QStringLiteral("PRAGMA ") + QLatin1String(pragma)));
}

// Waits for the insert to finish, so the reference to db captured by the lambda stays valid for as
// long as the task runs. The id is captured by value.
void addChat(AppDatabase& db, const QString& id) {
    awaitTask(db.run([&db, id](DbSession& s) {
        insertRow(s, db.chats, chatsCompanionForInsert(id, QStringLiteral("Чат ") + id, ChatKind::personal));
    }));
}

// Besides reading the list, this is often the first statement on a store in these tests, and so
// the one that makes it open its file and run its set-up.
std::vector<ChatRow> chatsOf(AppDatabase& db) {
    return awaitTask(db.run([&db](DbSession& s) { return selectRows(s, db.chats); }));
}

// Opening is put off until the first statement, so errors in keying or set-up surface here and not
// when the database object is made. Only exceptions of type E are turned into text; another type
// goes through and fails the test. A run without an error gives the marker text, which callers
// compare with.
template <class E>
QString failureOf(AppDatabase& db) {
    try {
        awaitTask(db.run([&db](DbSession& s) { return s.count(db.chats); }));
    } catch (const E& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("<no failure>");
}

}  // namespace

TEST(StoreUserDatabase, FileAndKeyNamesComeFromTheUserId) {
    struct Case {
        const char* userId;
        const char* file;
    };
    // Each character other than an ASCII letter, a digit, a hyphen or an underscore becomes one
    // underscore. The four Cyrillic letters and the blank of the fourth id give five of them. With
    // slashes and dots replaced, an id such as "../up" cannot lead out of the directory.
    const Case cases[] = {
        {"u:42/x", "orvel_uu_42_x.db"}, {"me", "orvel_ume.db"},       {"A-z_9", "orvel_uA-z_9.db"},
        {"Анна 1", "orvel_u_____1.db"}, {"../up", "orvel_u___up.db"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userId);
        EXPECT_EQ(userDatabaseFileName(QString::fromUtf8(c.userId)), QString::fromLatin1(c.file));
    }
    EXPECT_EQ(userDatabasePath(QStringLiteral("/data/app"), QStringLiteral("u:42/x")),
              QStringLiteral("/data/app/orvel_uu_42_x.db"));
    // The name in the secure store keeps the user id as it is, unlike the file name.
    EXPECT_EQ(databaseKeyName(QStringLiteral("u:42/x")), QStringLiteral("orvel.dbkey.u:42/x"));
    // No id and an empty id both stand for the user "me", so they share one file and one key.
    EXPECT_EQ(storeUserIdOf(std::nullopt), QStringLiteral("me"));
    EXPECT_EQ(storeUserIdOf(QString()), QStringLiteral("me"));
    EXPECT_EQ(storeUserIdOf(QStringLiteral("u7")), QStringLiteral("u7"));
}

TEST(StoreUserDatabase, AFreshInstallationMakesAKeyAndTheSchemaOnFirstUse) {
    QTemporaryDir dir;
    InMemorySecureStore secure;
    const QString path = userDatabasePath(dir.path(), QStringLiteral("u1"));
    // The file's path is passed along because a key may only be made while no such file exists.
    // The key has to be stored before the database is opened with it.
    const QString key = awaitTask(loadOrCreateDbKey(secure, QStringLiteral("u1"), path));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(key).hasMatch()) << key.toStdString();
    EXPECT_EQ(secure.entries.value(QStringLiteral("orvel.dbkey.u1")), key);
    EXPECT_EQ(secure.writeLog, QStringList{QStringLiteral("write:orvel.dbkey.u1")});

    auto db = openUserDatabase(dir.path(), QStringLiteral("u1"), key);
    EXPECT_FALSE(QFile::exists(path));  // opened on first use
    EXPECT_TRUE(chatsOf(*db).empty());
    EXPECT_TRUE(QFile::exists(path));
    // Qt reports the current user's rights in flags of their own beside the owner's. Those are
    // masked out, and whatever remains beyond read and write for the owner would be a right of the
    // group or of others.
    EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        << "the chats file is the user's alone";
    // Closed before the file is looked at through another connection, so the log has been folded
    // in and the schema is in the file itself.
    awaitTask(db->close());

    auto raw = rawOpen(path, key);
    EXPECT_EQ(schemaObjects(*raw),
              (QStringList{"chats", "contacts", "messages", "messages_by_chat", "outbox", "unread_bounds"}));
    EXPECT_EQ(pragmaValue(*raw, "user_version"), 4);
    raw.reset();

    // Later starts read the stored key and write nothing.
    EXPECT_EQ(awaitTask(loadOrCreateDbKey(secure, QStringLiteral("u1"), path)), key);
    EXPECT_EQ(secure.writeLog.size(), 1);
}

// SQLite leaves foreign keys off by default and keeps the setting per connection, not in the file.
// The cascading deletes of the schema work only if every open switches it on.
TEST(StoreUserDatabase, EveryOpenSwitchesForeignKeysOn) {
    test::TempStore store;
    const auto on = awaitTask(store.db->run([](DbSession& s) { return pragmaValue(s.connection(), "foreign_keys"); }));
    EXPECT_EQ(on, 1);
}

TEST(StoreUserDatabase, AFileWithARollbackJournalSwitchesToAWriteAheadLogAndIsCheckpointedOnClose) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.db"));
    {
        // The block closes this connection before the store opens the same file.
        auto raw = rawOpen(path, test::kTestDbKey);
        for (const QString& statement : schema::creationStatements()) raw->execute(statement);
        // Marks the file as having the current schema, so that the open has only the journal mode
        // to change and no set-up or upgrade to run.
        raw->executeUncached(QStringLiteral("PRAGMA user_version = %1").arg(schema::kVersion));
        raw->execute(QStringLiteral("INSERT INTO chats (id, title, kind) VALUES ('c1', 'Один', 1)"));
        // Confirms the starting point: without it, the check for "wal" below could pass without
        // any switch having taken place.
        EXPECT_EQ(std::get<QString>(raw->queryValue(QStringLiteral("PRAGMA journal_mode"))), QStringLiteral("delete"));
    }
    auto db = openEncryptedDatabase(path, test::kTestDbKey);
    // Asked on the store's own connection, since synchronous is a setting of the connection and
    // another one would report its own value.
    const auto pragmas = awaitTask(db->run([](DbSession& s) {
        return std::pair{std::get<QString>(s.connection().queryValue(QStringLiteral("PRAGMA journal_mode"))),
                         pragmaValue(s.connection(), "synchronous")};
    }));
    EXPECT_EQ(pragmas.first, QStringLiteral("wal"));
    EXPECT_EQ(pragmas.second, 2) << "FULL";
    addChat(*db, QStringLiteral("c2"));
    // Must be read while the store is open, as closing empties or removes the log.
    EXPECT_GT(QFile(path + QStringLiteral("-wal")).size(), 0) << "the commit went to the log";
    awaitTask(db->close());
    // A file that does not exist has size 0 here, so the check holds whether the log was removed
    // or only emptied.
    EXPECT_LE(QFile(path + QStringLiteral("-wal")).size(), 0) << "folded into the file on close";
    auto raw = rawOpen(path, test::kTestDbKey);
    EXPECT_EQ(raw->query(QStringLiteral("SELECT id FROM chats")).size(), 2u);
}

TEST(StoreUserDatabase, TwoUsersHaveTwoFilesAndTwoKeysAndReopenTheirOwn) {
    QTemporaryDir dir;
    InMemorySecureStore secure;
    // The key is looked up for the same path that openUserDatabase builds from the directory and
    // the user. If the two paths differed, the check for an existing file would look in the wrong
    // place.
    const auto open = [&](const QString& user) {
        const QString key = awaitTask(loadOrCreateDbKey(secure, user, userDatabasePath(dir.path(), user)));
        return std::make_pair(key, openUserDatabase(dir.path(), user, key));
    };
    auto [keyA, dbA] = open(QStringLiteral("alice"));
    addChat(*dbA, QStringLiteral("a1"));
    awaitTask(dbA->close());
    auto [keyB, dbB] = open(QStringLiteral("bob"));
    addChat(*dbB, QStringLiteral("b1"));
    awaitTask(dbB->close());
    // Keys and files must both differ: with a shared key, the last check of this test would find
    // that one user can open the other's file.
    EXPECT_NE(keyA, keyB);
    EXPECT_NE(dbA->path(), dbB->path());
    EXPECT_EQ(secure.entries.size(), 2);

    // The second open finds alice's entry in the secure store and must return that same key; a
    // newly made one could not read the row added before.
    auto [againA, reopenedA] = open(QStringLiteral("alice"));
    EXPECT_EQ(againA, keyA);
    const auto rows = chatsOf(*reopenedA);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, QStringLiteral("a1"));
    awaitTask(reopenedA->close());

    // One user's key does not open the other's file.
    auto crossed = openEncryptedDatabase(dbB->path(), keyA);
    EXPECT_NE(failureOf<SqlError>(*crossed), QStringLiteral("<no failure>"));
}

// A new key cannot open a file encrypted with an old one, so making one over existing data would
// hide the loss of the old key. Each refusal here must leave both the secure store and the file
// unchanged.
TEST(StoreUserDatabase, NoKeyIsEverMadeOverAnExistingFile) {
    QTemporaryDir dir;
    const QString path = userDatabasePath(dir.path(), QStringLiteral("u1"));
    {
        auto db = openEncryptedDatabase(path, test::kTestDbKey);
        addChat(*db, QStringLiteral("c1"));
        awaitTask(db->close());
    }
    // Taken after the close, when the file is settled, and compared at the very end, so it covers
    // all the refusals in between.
    const QByteArray before = fileBytes(path);

    InMemorySecureStore lost;  // the key is gone, the file is still there
    EXPECT_THROW(awaitTask(loadOrCreateDbKey(lost, QStringLiteral("u1"), path)), DbStateError);
    EXPECT_TRUE(lost.writeLog.isEmpty());

    InMemorySecureStore failing;
    // A read that fails is not the same as an entry that is not there: the key may well exist. So
    // the error is passed on and no key is made, even for the second path, where no file exists.
    failing.failingReads.insert(QStringLiteral("orvel.dbkey.u1"));
    EXPECT_THROW(awaitTask(loadOrCreateDbKey(failing, QStringLiteral("u1"), path)), SecureStoreError);
    EXPECT_THROW(awaitTask(loadOrCreateDbKey(failing, QStringLiteral("u1"), dir.filePath(QStringLiteral("new.db")))),
                 SecureStoreError);
    EXPECT_TRUE(failing.writeLog.isEmpty());

    InMemorySecureStore unwritable;
    // The key must not be handed out if it could not be stored. A database made with it would
    // become unreadable once the process ended and the key was gone.
    unwritable.failingWrites.insert(QStringLiteral("orvel.dbkey.u2"));
    EXPECT_THROW(awaitTask(loadOrCreateDbKey(unwritable, QStringLiteral("u2"), dir.filePath(QStringLiteral("u2.db")))),
                 SecureStoreError);
    EXPECT_TRUE(unwritable.entries.isEmpty());

    EXPECT_EQ(fileBytes(path), before);
}

TEST(StoreUserDatabase, AWrongOrMalformedKeyFailsTheFirstStatementAndLeavesTheFile) {
    test::TempStore store;
    addChat(*store.db, QStringLiteral("c1"));
    awaitTask(store.db->close());
    const QByteArray before = fileBytes(store.path);

    // This key has the right form, so the error can come only from trying it on the file; SQLite
    // itself notices a wrong key no sooner than at the first page read.
    auto wrong = openEncryptedDatabase(store.path, kOtherKey);
    EXPECT_TRUE(failureOf<SqlError>(*wrong).contains(QStringLiteral("key does not open")));
    // The failure stays: every later statement gets it, and nothing is written.
    EXPECT_NE(failureOf<SqlError>(*wrong), QStringLiteral("<no failure>"));
    awaitTask(wrong->close());

    // Exactly 64 lower-case hex digits are accepted. The cases are upper case, one digit short,
    // one too many, and a text of the right length, 2 and 62, that begins with the x' of an SQL
    // blob.
    for (const QString& bad : {test::kTestDbKey.toUpper(), test::kTestDbKey.left(63), test::kTestDbKey + u'0',
                               QStringLiteral("x'") + test::kTestDbKey.left(62)}) {
        SCOPED_TRACE(bad.toStdString());
        auto malformed = openEncryptedDatabase(store.path, bad);
        // The exception is std::invalid_argument and not SqlError, which tells a key refused for
        // its form apart from one that the file rejected.
        EXPECT_EQ(failureOf<std::invalid_argument>(*malformed), QStringLiteral("Ключ базы — 64 hex-символа"));
        awaitTask(malformed->close());
    }
    // With no file at the path, a malformed key must be refused before the connection is opened,
    // since opening would leave a new file behind.
    auto freshMalformed = openEncryptedDatabase(store.dir.filePath(QStringLiteral("fresh.db")), QStringLiteral("abc"));
    EXPECT_EQ(failureOf<std::invalid_argument>(*freshMalformed), QStringLiteral("Ключ базы — 64 hex-символа"));
    EXPECT_FALSE(QFile::exists(store.dir.filePath(QStringLiteral("fresh.db"))));

    EXPECT_EQ(fileBytes(store.path), before);
    // Shows that the earlier failures did no harm that the byte comparison might not explain: the
    // right key still opens the file and the row is there.
    auto right = openEncryptedDatabase(store.path, test::kTestDbKey);
    EXPECT_EQ(chatsOf(*right).size(), 1u);
    awaitTask(right->close());
}

TEST(StoreUserDatabase, AnOpenDerivesTheFileKeyOnceAndItsFileCheckReadsWithThatKey) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("derive.db"));
    {
        // A new file has no salt yet: SQLCipher derives the key itself and nothing is kept.
        DerivedFileKey derived;
        Connection c(path);
        // The set-up writes the first pages and with them the salt, so the second open of this
        // file is the one that can derive a key.
        setupEncryptedConnection(c, path, test::kTestDbKey, derived);
        EXPECT_TRUE(derived.rawHex.isEmpty());
        closeEncryptedConnection(c);
    }
    DerivedFileKey derived;
    {
        Connection c(path);
        setupEncryptedConnection(c, path, test::kTestDbKey, derived);
        // 64 hex digits stand for the 32 bytes of the raw key. The checks that follow mean little
        // on an empty text, hence the assertion.
        ASSERT_EQ(derived.rawHex.size(), 64);
        EXPECT_EQ(derived.rawHex, deriveFileKey(c, path, test::kTestDbKey));
        // The passphrase goes into the derivation as well as the file's salt, so another
        // passphrase gives another raw key for the same file.
        EXPECT_NE(derived.rawHex, deriveFileKey(c, path, kOtherKey));
        // Written through the raw key, read back through the passphrase: the same file format.
        c.execute(QStringLiteral("CREATE TABLE written (x)"));
        c.execute(QStringLiteral("INSERT INTO written VALUES ('raw')"));
        closeEncryptedConnection(c);
    }
    // Opened with the passphrase on a separate connection, which lasts to the end of the full
    // expression and so outlives the query.
    EXPECT_EQ(fromSql<qint64>(rawOpen(path, test::kTestDbKey)
                                  ->queryValue(QStringLiteral("SELECT count(*) FROM written WHERE x = 'raw'"))),
              1);
    // The check's connection reads every page with the derived key alone, whatever passphrase it is given.
    EXPECT_NO_THROW(requireReadableFile(*openCheckConnection(path, kOtherKey, &derived)));
    // Without a derived key the check falls back on the passphrase. The wrong one then fails,
    // which proves that the line before succeeded through the derived key.
    EXPECT_THROW(requireReadableFile(*openCheckConnection(path, kOtherKey)), SqlError);
    {
        // A wrong passphrase derives a key that does not open the file, and the passphrase does not either.
        DerivedFileKey wrong;
        Connection c(path);
        EXPECT_THROW(setupEncryptedConnection(c, path, kOtherKey, wrong), SqlError);
        // The derived key is kept only if it has opened the file. Left filled after a failure, it
        // would be passed on to the check's connection as if it were good.
        EXPECT_TRUE(wrong.rawHex.isEmpty());
    }
    // A plain SQLite file has no salt to derive with.
    const QString plain = dir.filePath(QStringLiteral("plain.db"));
    Connection unkeyed(plain);
    unkeyed.execute(QStringLiteral("CREATE TABLE t (x)"));
    // Even with a well-formed passphrase the result is empty, and a caller has to take that as "no
    // raw key", not as a key.
    EXPECT_TRUE(deriveFileKey(unkeyed, plain, test::kTestDbKey).isEmpty());
}

TEST(StoreUserDatabase, TheFileIsEncryptedAndTheSqlcipherToolReadsItWithTheKey) {
    // An independent program reads the file, so the format is tested against something other than
    // the store's own code. If the tool is not installed the test fails instead of being skipped.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    ASSERT_FALSE(tool.isEmpty()) << "the sqlcipher command-line tool (package sqlcipher) is missing";
    test::TempStore store;
    addChat(*store.db, QStringLiteral("c1"));
    addChat(*store.db, QStringLiteral("c2"));
    awaitTask(store.db->close());
    // Read after the close, so the rows are in the main file and the search for their plain text
    // covers them.
    const QByteArray bytes = fileBytes(store.path);
    // The text that opens a plain SQLite file, with its ending zero, takes 16 bytes; a shorter
    // file would make the next check pass for nothing.
    ASSERT_GE(bytes.size(), 16);
    // An unencrypted file would begin with this text and would also hold the title in readable
    // form, which the next line looks for.
    EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
    EXPECT_FALSE(bytes.contains(QStringLiteral("Чат c1").toUtf8()));

    // The commands go in through standard input. Closing that channel is what ends the tool;
    // without it the wait would run into its ten seconds. Error output is joined to the result so
    // that a failure shows in the message.
    const auto runTool = [&](const QString& key) {
        QProcess p;
        p.start(tool, {store.path});
        p.write(("PRAGMA hexkey = '" + key + "';\nSELECT id || '=' || title FROM chats ORDER BY id;\n").toUtf8());
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(10'000));
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    };
    const QString out = runTool(test::kTestDbKey);
    EXPECT_TRUE(out.contains(QStringLiteral("c1=Чат c1\nc2=Чат c2"))) << out.toStdString();
    // Looks only for the absence of titles, not for a certain error text, since the wording
    // belongs to the tool.
    EXPECT_FALSE(runTool(kOtherKey).contains(QStringLiteral("Чат")));
}

// Goes through every upgrade step in a single open: the attachment column, the send instants with
// their index, and the unread bounds.
TEST(StoreUserDatabase, AVersionOneFileGainsTheAttachmentColumnAndKeepsItsRows) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("v1.db"));
    {
        auto raw = rawOpen(path, test::kTestDbKey);
        QStringList statements = versionTwoSchema();
        // Version 1 lacked this column on top of what the version 2 schema leaves out, so it is
        // removed from the same statement.
        statements[1].replace(QStringLiteral(R"(, "attachment" TEXT NULL)"), QString());
        for (const QString& s : statements) raw->execute(s);
        raw->execute(QStringLiteral("INSERT INTO chats (id, title, kind) VALUES ('c1', 'Один', 1)"));
        raw->execute(
            QStringLiteral("INSERT INTO messages (id, chat_id, author_id, body, sent_at, status) "
                           "VALUES ('m1', 'c1', 'u1', 'старое', '2020-01-01T10:00:00.000Z', 3)"));
        // The version number is what decides which steps run. Without it the file would report 0,
        // like one that has just been made.
        raw->executeUncached(QStringLiteral("PRAGMA user_version = 1"));
    }
    auto db = openEncryptedDatabase(path, test::kTestDbKey);
    // The first statement on the store, so the upgrade has run by the time the rows are read.
    const auto messages = awaitTask(db->run([&](DbSession& s) { return selectRows(s, db->messages); }));
    ASSERT_EQ(messages.size(), 1u);
    // The new column reads as null for old rows, and the stored text still gives its UTC time:
    // 1577872800000 ms is 2020-01-01 10:00.
    EXPECT_EQ(messages[0],
              (MessageRow{QStringLiteral("m1"), QStringLiteral("c1"), QStringLiteral("u1"), QStringLiteral("старое"),
                          DbDateTime::fromMillis(1'577'872'800'000, true), MessageStatus::read, std::nullopt}));
    EXPECT_EQ(chatsOf(*db).at(0).title, QStringLiteral("Один"));
    awaitTask(db->close());
    auto raw = rawOpen(path, test::kTestDbKey);
    EXPECT_EQ(pragmaValue(*raw, "user_version"), 4);
    // The default of 0 has been replaced by the instant computed from the text, which ordering by
    // send time relies on.
    EXPECT_EQ(fromSql<qint64>(raw->queryValue(QStringLiteral("SELECT sent_ms FROM messages"))), 1'577'872'800'000);
}

namespace {

// Send times under several offsets, as version 2 stored them; their text order is not their order
// in time. The instants in UTC, in the order they happened.
struct StoredSend {
    const char* id;
    // The exact text in the sent_at column, with its offset where it has one. The upgrade must not
    // rewrite it.
    const char* text;
    // The same moment in UTC to the millisecond; for "micro" the last 250 microseconds are cut.
    const char* instant;
};
// Sorted as text, "minus5" would come first, although its 16:50 at -05:00 is 21:50 in UTC and
// fourth in time. "plus4", last in the text order, is the earliest: 01:30 at +04:00 is 21:30, one
// millisecond before "micro".
const StoredSend kVersionTwoSends[] = {
    {"minus5", "2014-10-25T16:50:00.000 -05:00", "2014-10-25T21:50:00.000Z"},
    {"micro", "2014-10-25T21:30:00.001250Z", "2014-10-25T21:30:00.001Z"},
    {"utc", "2014-10-25T21:40:00.000Z", "2014-10-25T21:40:00.000Z"},
    {"plus3", "2014-10-26T01:10:00.000 +03:00", "2014-10-25T22:10:00.000Z"},
    {"plus4", "2014-10-26T01:30:00.000 +04:00", "2014-10-25T21:30:00.000Z"},
};

// Goes through Qt's own parser, so the expected values do not depend on the conversion that the
// upgrade uses. A text that does not parse is reported as a test failure, not thrown.
qint64 instantMs(const char* utcText) {
    const QDateTime t = QDateTime::fromString(QString::fromLatin1(utcText), Qt::ISODateWithMs);
    EXPECT_TRUE(t.isValid()) << utcText;
    return t.toMSecsSinceEpoch();
}

// A closed version-2 file in the given journal mode: two chats, the sends above in chat c1 (stored
// out of order), one in c2, a queued outbox row and a contact.
void writeVersionTwoFile(const QString& path, const QString& journalMode) {
    auto raw = rawOpen(path, test::kTestDbKey);
    for (const QString& statement : versionTwoSchema()) raw->execute(statement);
    raw->executeUncached(QStringLiteral("PRAGMA user_version = 2"));
    raw->execute(QStringLiteral("INSERT INTO chats (id, title, kind) VALUES ('c1', 'Один', 0), ('c2', 'Два', 1)"));
    // Inserted in the order of the table, which is not the order in time, so a reader that went by
    // rowid would be caught.
    for (const StoredSend& send : kVersionTwoSends)
        raw->execute(QStringLiteral("INSERT INTO messages (id, chat_id, author_id, body, sent_at, status) "
                                    "VALUES (?, 'c1', 'peer', ?, ?, 2)"),
                     {QString::fromLatin1(send.id), QStringLiteral("текст ") + QLatin1String(send.id),
                      QString::fromLatin1(send.text)});
    raw->execute(
        QStringLiteral("INSERT INTO messages (id, chat_id, author_id, body, sent_at, status) "
                       "VALUES ('other', 'c2', 'me', 'x', '2014-10-25T21:35:00.000Z', 0)"));
    // The row refers to the message "other", which therefore has to be stored first. It lets the
    // test see that the upgrade leaves the queue alone.
    raw->execute(
        QStringLiteral("INSERT INTO outbox (message_id, chat_id, payload, next_attempt_at, created_at) "
                       "VALUES ('other', 'c2', x'0102', '2014-10-25T21:35:00.000Z', "
                       "'2014-10-25T21:35:00.000Z')"));
    raw->execute(QStringLiteral("INSERT INTO contacts (id, name) VALUES ('peer', 'Пётр')"));
    // Set after all the data is written. The mode is recorded in the file, so a later open finds
    // it there.
    raw->queryValue(QStringLiteral("PRAGMA journal_mode = ") + journalMode);
    // Moves the log's pages into the main file and empties the log, so that the main file alone
    // holds everything and its bytes can be compared.
    if (journalMode == QLatin1String("wal")) raw->queryValue(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

// Keeps the order of the rows, which is the very thing the callers check.
QStringList idsOf(const std::vector<MessageRow>& rows) {
    QStringList ids;
    for (const MessageRow& r : rows) ids << r.id;
    return ids;
}

}  // namespace

TEST(StoreUserDatabase, AVersionTwoFileGainsSendInstantsThatKeepItsMessagesInOrder) {
    // Moscow set its clocks back from +04:00 to +03:00 in this very night, at 22:00 UTC. Local
    // 01:45 before the change is therefore earlier than local 01:10 after it, which no ordering by
    // local text could get right.
    test::ScopedTimeZone moscow("Europe/Moscow");
    for (const char* mode : {"delete", "wal"}) {
        SCOPED_TRACE(mode);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("v2.db"));
        writeVersionTwoFile(path, QString::fromLatin1(mode));
        auto db = openEncryptedDatabase(path, test::kTestDbKey);
        // The order of the instants: 21:30:00.000, 21:30:00.001, 21:40, 21:50 and 22:10 in UTC.
        EXPECT_EQ(idsOf(test::messageRows(*db, QStringLiteral("c1"))),
                  (QStringList{"plus4", "micro", "utc", "minus5", "plus3"}));
        // One written after the upgrade, in local time, lands by its instant.
        const DbDateTime later = DbDateTime::fromMillis(instantMs("2014-10-25T21:45:00.000Z"), false);
        // Makes sure that the new row really is stored with a local offset. In UTC text it would
        // not test how rows written later mix with the upgraded ones.
        ASSERT_EQ(later.toStoredText(), QStringLiteral("2014-10-26T01:45:00.000 +04:00"));
        awaitTask(db->run([&](DbSession& s) {
            insertRow(s, db->messages,
                      messagesCompanionForInsert(QStringLiteral("new"), QStringLiteral("c1"), QStringLiteral("peer"),
                                                 QStringLiteral("новое"), later, MessageStatus::delivered));
        }));
        // 21:45 falls between "utc" at 21:40 and "minus5" at 21:50, though the row was inserted
        // last.
        EXPECT_EQ(idsOf(test::messageRows(*db, QStringLiteral("c1"))),
                  (QStringList{"plus4", "micro", "utc", "new", "minus5", "plus3"}));
        awaitTask(db->close());

        // Nothing lost; every stored text as it was, beside its instant.
        auto raw = rawOpen(path, test::kTestDbKey);
        EXPECT_EQ(pragmaValue(*raw, "user_version"), 4);
        // Maps each message id to its stored text and its instant, so that both can be compared in
        // one step.
        std::map<QString, std::pair<QString, qint64>> stored;
        for (const ResultRow& r : raw->query(QStringLiteral("SELECT id, sent_at, sent_ms FROM messages")))
            stored[fromSql<QString>(r.values()[0])] = {fromSql<QString>(r.values()[1]), fromSql<qint64>(r.values()[2])};
        // The five sends, the message of the other chat and the one added after the upgrade: seven
        // rows.
        ASSERT_EQ(stored.size(), std::size(kVersionTwoSends) + 2);
        for (const StoredSend& send : kVersionTwoSends) {
            SCOPED_TRACE(send.id);
            EXPECT_EQ(stored[QString::fromLatin1(send.id)],
                      std::pair(QString::fromLatin1(send.text), instantMs(send.instant)));
        }
        EXPECT_EQ(stored[QStringLiteral("new")].second, later.millisSinceEpoch());
        EXPECT_EQ(stored[QStringLiteral("other")].second, instantMs("2014-10-25T21:35:00.000Z"));
        EXPECT_EQ(raw->query(QStringLiteral("SELECT id FROM chats")).size(), 2u);
        EXPECT_EQ(raw->query(QStringLiteral("SELECT message_id FROM outbox")).size(), 1u);
        EXPECT_EQ(raw->query(QStringLiteral("SELECT id FROM contacts")).size(), 1u);
        // SQLite keeps the CREATE text of an index, so this shows that the index was made anew on
        // the instant column and not just left in place under its old name.
        EXPECT_EQ(fromSql<QString>(
                      raw->queryValue(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'messages_by_chat'"))),
                  schema::messagesByChat().createStatement);
        EXPECT_EQ(schemaObjects(*raw),
                  (QStringList{"chats", "contacts", "messages", "messages_by_chat", "outbox", "unread_bounds"}));
    }
}

TEST(StoreUserDatabase, AVersionTwoUpgradeThatFailsLeavesTheFileByteIdentical) {
    for (const char* mode : {"delete", "wal"}) {
        SCOPED_TRACE(mode);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("v2.db"));
        writeVersionTwoFile(path, QString::fromLatin1(mode));
        // The last step's name is taken: the upgrade fails after the column was added and filled.
        rawOpen(path, test::kTestDbKey)->execute(QStringLiteral("CREATE TABLE unread_bounds (x)"));
        // Read after the conflicting table was added and its connection closed, so the comparison
        // covers only what the failed upgrade does.
        const QByteArray before = fileBytes(path);
        auto db = openEncryptedDatabase(path, test::kTestDbKey);
        // Triggers the upgrade. The error has to reach the caller, since going on with a
        // half-changed schema would break later statements.
        EXPECT_NE(failureOf<SqlError>(*db), QStringLiteral("<no failure>"));
        awaitTask(db->close());
        // All steps run in one transaction, so nothing of them may reach the file, in either
        // journal mode. Closing the store must not fold any of it in either.
        EXPECT_EQ(fileBytes(path), before);
        auto raw = rawOpen(path, test::kTestDbKey);
        // The number must go back together with the schema. If it had moved on, the next open
        // would skip the steps that were undone.
        EXPECT_EQ(pragmaValue(*raw, "user_version"), 2);
        QStringList columns;
        for (const ResultRow& r : raw->query(QStringLiteral("PRAGMA table_info(messages)")))
            columns << fromSql<QString>(r.values()[1]);
        EXPECT_FALSE(columns.contains(QStringLiteral("sent_ms"))) << columns.join(u',').toStdString();
        // The five sends and the message of the second chat.
        EXPECT_EQ(raw->query(QStringLiteral("SELECT id FROM messages")).size(), std::size(kVersionTwoSends) + 1);
    }
}

// A closed version-3 file as that version stored it: unread messages indexed by chat. Chat c1 holds
// read and unread messages of a peer and an own one not read yet, sent in another order than
// stored; c2 only read ones; c3 none.
void writeVersionThreeFile(const QString& path) {
    auto raw = rawOpen(path, test::kTestDbKey);
    QStringList statements = schema::creationStatements();
    // Takes the place of unread_bounds, the last of the current statements, which version 3 did
    // not have.
    statements.last() = QStringLiteral("CREATE INDEX messages_unread ON messages (chat_id) WHERE status <> 3");
    for (const QString& statement : statements) raw->execute(statement);
    raw->executeUncached(QStringLiteral("PRAGMA user_version = 3"));
    raw->execute(
        QStringLiteral("INSERT INTO chats (id, title, kind, unread) VALUES ('c1', 'Один', 0, 2), ('c2', 'Два', 0, 0), "
                       "('c3', 'Три', 0, 0)"));
    // The time is given once and written twice, as text and as milliseconds, so the two columns
    // cannot disagree.
    struct Stored {
        const char* id;
        const char* chat;
        const char* author;
        int status;
        qint64 sentMs;
    };
    // "mine" has a status other than 3 and, at 2000, is older than the peer's unread messages at
    // 3000 and 5000. So the bound of c1 differs from its oldest unread incoming message. "read" at
    // 1000 is older still but must not count.
    const Stored rows[] = {
        {"late", "c1", "peer", 2, 5000}, {"read", "c1", "peer", 3, 1000}, {"early", "c1", "peer", 2, 3000},
        {"mine", "c1", "me", 1, 2000},   {"old", "c2", "peer", 3, 4000},
    };
    for (const Stored& r : rows)
        raw->execute(QStringLiteral("INSERT INTO messages (id, chat_id, author_id, body, sent_at, status, sent_ms) "
                                    "VALUES (?, ?, ?, 'т', ?, ?, ?)"),
                     {QString::fromLatin1(r.id), QString::fromLatin1(r.chat), QString::fromLatin1(r.author),
                      DbDateTime::fromMillis(r.sentMs, true).toStoredText(), qint64(r.status), r.sentMs});
    // The log is emptied after the switch, so the file is complete on its own once the connection
    // closes.
    raw->queryValue(QStringLiteral("PRAGMA journal_mode = wal"));
    raw->queryValue(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

// Version 3 to 4: the unread index gives way to a bound per chat at its oldest message not read;
// marking a chat read from there finds every unread message the index found.
TEST(StoreUserDatabase, AVersionThreeFileTradesItsUnreadIndexForABoundPerChat) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("v3.db"));
    writeVersionThreeFile(path);
    auto db = openEncryptedDatabase(path, test::kTestDbKey);
    // Runs the condition used for incoming unread messages, with "me" as the own user. No order is
    // asked for, so the ids are sorted before they are compared.
    const auto unreadOf = [&](const QString& chat) {
        QStringList ids;
        for (const MessageRow& r : awaitTask(db->run([&](DbSession& s) {
                 return selectRows(s, db->messages, {unreadIncomingOf(*db, chat, QStringLiteral("me")), {}, {}});
             })))
            ids << r.id;
        ids.sort();
        return ids;
    };
    // "mine" is left out as an own message and "read" by its status, although the bound at 2000
    // lies before "mine".
    EXPECT_EQ(unreadOf(QStringLiteral("c1")), (QStringList{"early", "late"}));
    EXPECT_EQ(unreadOf(QStringLiteral("c2")), QStringList());
    EXPECT_EQ(unreadOf(QStringLiteral("c3")), QStringList());
    EXPECT_EQ(chatsOf(*db).size(), 3u);
    awaitTask(db->close());

    auto raw = rawOpen(path, test::kTestDbKey);
    EXPECT_EQ(pragmaValue(*raw, "user_version"), 4);
    EXPECT_EQ(schemaObjects(*raw),
              (QStringList{"chats", "contacts", "messages", "messages_by_chat", "outbox", "unread_bounds"}));
    // Read straight from the table, since the queries above would also give the right messages
    // with a bound that lies too early.
    std::map<QString, qint64> bounds;
    for (const ResultRow& r : raw->query(QStringLiteral("SELECT chat_id, from_ms FROM unread_bounds")))
        bounds[fromSql<QString>(r.values()[0])] = fromSql<qint64>(r.values()[1]);
    // c1 from its own message not read yet (the oldest not read), c2 and c3 with nothing unread.
    EXPECT_EQ(bounds, (std::map<QString, qint64>{
                          {"c1", 2000}, {"c2", schema::kNothingUnread}, {"c3", schema::kNothingUnread}}));
    // Trading the index for the bounds must not cost any message.
    EXPECT_EQ(raw->query(QStringLiteral("SELECT id FROM messages")).size(), 5u);
}

TEST(StoreUserDatabase, SchemaSetUpIsOneTransactionAndANewerFileIsRefused) {
    QTemporaryDir dir;
    // A file in which the index name is already taken: creation fails half-way and is undone.
    const QString clash = dir.filePath(QStringLiteral("clash.db"));
    rawOpen(clash, test::kTestDbKey)->execute(QStringLiteral("CREATE TABLE messages_by_chat (x)"));
    auto db = openEncryptedDatabase(clash, test::kTestDbKey);
    // The four tables come first in the creation order, so they have already been made when the
    // index fails on the taken name.
    EXPECT_NE(failureOf<SqlError>(*db), QStringLiteral("<no failure>"));
    awaitTask(db->close());
    {
        auto raw = rawOpen(clash, test::kTestDbKey);
        // None of those four tables remains, only the one that caused the clash. The version is
        // still 0, so a later open would start the set-up from the beginning.
        EXPECT_EQ(schemaObjects(*raw), QStringList{QStringLiteral("messages_by_chat")});
        EXPECT_EQ(pragmaValue(*raw, "user_version"), 0);
    }

    const QString newer = dir.filePath(QStringLiteral("newer.db"));
    {
        auto raw = rawOpen(newer, test::kTestDbKey);
        raw->execute(QStringLiteral("CREATE TABLE future (x)"));
        // One above the current version. The file holds a table this schema does not know, and
        // since there is no step downwards it can only be refused.
        raw->executeUncached(QStringLiteral("PRAGMA user_version = 5"));
    }
    const QByteArray before = fileBytes(newer);
    auto refused = openEncryptedDatabase(newer, test::kTestDbKey);
    // The message names the version found, and the exception is a DbStateError because the file
    // itself is sound.
    EXPECT_TRUE(failureOf<DbStateError>(*refused).contains(QStringLiteral("version 5")));
    awaitTask(refused->close());
    EXPECT_EQ(fileBytes(newer), before);
}

}  // namespace orvel::data

namespace orvel::data {
namespace {

// Covers the whole content of the file, so a single changed byte anywhere gives another digest.
QByteArray sha256Of(const QString& path) {
    return QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha256).toHex();
}

// A store of many pages, closed, in the given journal mode.
void writeManyPages(const QString& path, const QString& journalMode) {
    auto raw = rawOpen(path, test::kTestDbKey);
    for (const QString& statement : schema::creationStatements()) raw->execute(statement);
    raw->executeUncached(QStringLiteral("PRAGMA user_version = %1").arg(schema::kVersion));
    // One transaction for all the rows; otherwise each insert would be committed on its own, at
    // the cost of a write to disk every time.
    raw->execute(QStringLiteral("BEGIN"));
    // 400 titles of 300 letters make about 120,000 bytes, enough for some thirty pages of 4096.
    // Each statement has its own text, so keeping it prepared would gain nothing.
    for (int i = 0; i < 400; ++i)
        raw->executeUncached(QStringLiteral("INSERT INTO chats (id, title, kind) VALUES ('c%1', '%2', 1)")
                                 .arg(i)
                                 .arg(QString(300, QChar(u'a' + i % 26))));
    raw->execute(QStringLiteral("COMMIT"));
    // The data is written first and the mode switched afterwards, so both modes start from the
    // same content.
    raw->queryValue(QStringLiteral("PRAGMA journal_mode = ") + journalMode);
    if (journalMode == QLatin1String("wal")) raw->queryValue(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

// Changes bytes in place: ReadWrite does not empty the file, so its length stays the same. A
// failed assertion ends only this function and not the test that called it.
void overwrite(const QString& path, qint64 offset, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(offset));
    f.write(bytes);
}

}  // namespace

TEST(StoreUserDatabase, AFileThatCannotBeReadFailsItsOpenAndStaysByteIdentical) {
    struct Case {
        const char* name;
        const char* journalMode;
        std::function<void(const QString& path)> damage;
        QString key;
    };
    constexpr qint64 page = 4096;
    // For 40 pages the offset is 20 * 4096 + 200 = 82120, well inside the middle page. SQLCipher
    // authenticates every page, so changed bytes are noticed as soon as that page is read.
    const auto middlePage = [](const QString& path) {
        const qint64 pages = QFileInfo(path).size() / page;
        overwrite(path, (pages / 2) * page + 200, QByteArray(64, '\x5a'));
    };
    // The damage lies where the first read meets it, further in, at the end that was cut off, or
    // nowhere. The last case leaves the file whole and fails by its key alone, to show that both
    // kinds of failure leave the file as it was.
    const Case cases[] = {
        {"a damaged middle page, rollback journal", "delete", middlePage, test::kTestDbKey},
        {"a damaged middle page, write-ahead log", "wal", middlePage, test::kTestDbKey},
        {"a damaged first page", "delete", [](const QString& path) { overwrite(path, 300, QByteArray(64, '\x5a')); },
         test::kTestDbKey},
        {"half the file", "delete", [](const QString& path) { QFile(path).resize(QFileInfo(path).size() / 2); },
         test::kTestDbKey},
        {"the wrong key", "delete", [](const QString&) {}, kOtherKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("orvel_uu1.db"));
        writeManyPages(path, QString::fromLatin1(c.journalMode));
        // Makes sure there are enough pages for the middle one to lie apart from the first, as the
        // cases assume.
        ASSERT_GT(QFileInfo(path).size(), 30 * page);
        c.damage(path);
        const QByteArray before = sha256Of(path);

        auto db = openEncryptedDatabase(path, c.key);
        // Stays 0 if nothing is thrown, so a read that wrongly succeeds also fails the check of
        // the code.
        int code = 0;
        try {
            // Every row in key order: each page of the chats table and of its key is read.
            awaitTask(db->run([&db = *db](DbSession& s) {
                return selectRows(s, db.chats, {{}, {db.chats.id().ascending()}, {}});
            }));
        } catch (const SqlError& e) {
            code = e.code();
        }
        EXPECT_TRUE(code == 11 || code == 26) << "corrupt or not a database, got " << code;
        // A second statement meets the same failure and writes nothing either.
        EXPECT_THROW(awaitTask(db->run([](DbSession&) {})), SqlError);
        awaitTask(db->close());
        EXPECT_EQ(sha256Of(path), before) << "the file is left byte-identical";
        EXPECT_LE(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
    }
}

TEST(StoreUserDatabase, TheFileAndItsLogAreTheOwnersAloneWhateverTheUmask) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvel_uu1.db"));
    // With this mask a new file would usually be readable by everyone, mode 0644. The mask is a
    // setting of the whole process, so the old one is kept to be put back.
    const mode_t old = ::umask(0022);
    auto db = openEncryptedDatabase(path, test::kTestDbKey);
    // The write makes SQLite create the log and its shared-memory file, which have to exist for
    // the checks.
    addChat(*db, QStringLiteral("c1"));
    // Checked while the store is open, since the two side files may disappear when it closes. The
    // log holds the same content as the main file and needs the same rights.
    for (const QString& file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(QFileInfo::exists(file));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        // The mask drops the file type from the mode and leaves the permission bits.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    awaitTask(db->close());
    ::umask(old);
}

namespace {

// A current store whose chats fill the first pages and whose messages fill the rest, closed with
// its log folded in.
void writeChatsThenMessages(const QString& path) {
    auto db = openEncryptedDatabase(path, test::kTestDbKey);
    // Written in a single transaction with the chats first. The messages refer to them, and the
    // order also puts the few chat rows ahead of the many message rows in the file.
    awaitTask(db->transaction([&db = *db](DbSession& s) {
        for (int c = 0; c < 3; ++c)
            insertRow(s, db.chats,
                      chatsCompanionForInsert(QStringLiteral("c%1").arg(c), QStringLiteral("Чат"), ChatKind::personal));
        // 600 bodies of 300 letters make about 180,000 bytes, which keeps the file above the 40
        // pages the damage test asks for. Messages go to the three chats in turn, one millisecond
        // apart.
        for (int m = 0; m < 600; ++m)
            insertRow(
                s, db.messages,
                messagesCompanionForInsert(QStringLiteral("m%1").arg(m), QStringLiteral("c%1").arg(m % 3),
                                           QStringLiteral("u1"), QString(300, QChar(u'a' + m % 26)),
                                           DbDateTime::fromMillis(1'700'000'000'000 + m, false), MessageStatus::read));
    }));
    awaitTask(db->close());
}

// Counts through a connection of its own, which sees only what has been committed. That makes it
// usable while the store has the same file open.
qint64 chatsInFile(const QString& path) {
    auto raw = rawOpen(path, test::kTestDbKey);
    return fromSql<qint64>(raw->queryValue(QStringLiteral("SELECT count(*) FROM chats")));
}

// What a crash leaves: the file and a log holding a committed transaction that was never folded in.
void leaveCommittedLog(const QString& from, const QString& to) {
    // The connection has to stay open during both copies. Closing the last one would fold the log
    // into the file and leave nothing that looks like a crash.
    auto raw = rawOpen(from, test::kTestDbKey);
    // The source is in write-ahead mode, so this commit goes to the log and not to the main file.
    raw->execute(QStringLiteral("INSERT INTO contacts (id, name) VALUES ('k1', 'Кира')"));
    ASSERT_TRUE(QFile::copy(from, to));
    ASSERT_TRUE(QFile::copy(from + QStringLiteral("-wal"), to + QStringLiteral("-wal")));
    ASSERT_GT(QFileInfo(to + QStringLiteral("-wal")).size(), 0);
}

}  // namespace

// The whole file is read on a connection of its own while the first reads run; a write waits for
// that check, and a damaged file fails it, and everything after it, with nothing written.
TEST(StoreUserDatabase, ADamagedFileIsCaughtBesideTheFirstReadsAndNothingIsWritten) {
    constexpr qint64 page = 4096;
    const struct {
        const char* name;
        bool crashLog;
    } cases[] = {{"a closed file", false}, {"a file with a crash's log", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString made = dir.filePath(QStringLiteral("made.db"));
        const QString path = dir.filePath(QStringLiteral("orvel_uu1.db"));
        writeChatsThenMessages(made);
        if (c.crashLog) {
            leaveCommittedLog(made, path);
        } else {
            ASSERT_TRUE(QFile::copy(made, path));
        }
        const qint64 pages = QFileInfo(path).size() / page;
        // Guards the choice of page below: in a small file, two thirds of the way could still hit
        // something other than messages.
        ASSERT_GT(pages, 40);
        // A page of the messages: the chat list never reads it.
        overwrite(path, (pages * 2 / 3) * page + 200, QByteArray(64, '\x5a'));
        // Taken after the damage, so the comparison shows what the store did to the file and not
        // what the test did.
        const QByteArray before = sha256Of(path);
        const QByteArray logBefore = sha256Of(path + QStringLiteral("-wal"));

        auto db = openEncryptedDatabase(path, test::kTestDbKey);
        std::vector<qsizetype> lists;
        std::exception_ptr listError;
        // The callbacks fill local variables by reference, so the watch has to be cancelled before
        // they go out of scope. It reads only the chats, whose pages are undamaged, and can
        // therefore give a list before the check has ended.
        WatchHandle watch = db->watch<qsizetype>(
            {db->chats.actualName()},
            std::function<qsizetype(DbSession&)>([&db = *db](DbSession& s) { return selectRows(s, db.chats).size(); }),
            [&](const qsizetype& n) { lists.push_back(n); }, [&](std::exception_ptr e) { listError = e; });
        // Asked right after the open, before the check can have ended.
        int code = 0;
        try {
            // The write would not touch the damaged page either. It fails because it waits for the
            // check of the whole file, which does.
            awaitTask(db->transaction([&db = *db](DbSession& s) {
                insertRow(s, db.chats,
                          chatsCompanionForInsert(QStringLiteral("new"), QStringLiteral("Новый"), ChatKind::personal));
            }));
        } catch (const SqlError& e) {
            code = e.code();
        }
        EXPECT_TRUE(code == 11 || code == 26) << "the write meets the damaged file, got " << code;
        // The watch is told through its own callback, which need not have run when the write
        // fails, so the test waits for it.
        ASSERT_TRUE(test::spinUntil([&] { return bool(listError); })) << "the chat list hears of it too";
        ASSERT_FALSE(lists.empty()) << "the list read before the check ended";
        // The three chats made at the start, without the new one.
        EXPECT_EQ(lists.front(), 3);
        EXPECT_THROW(awaitTask(db->run([](DbSession&) {})), SqlError) << "every later statement fails";
        watch.cancel();
        awaitTask(db->close());
        EXPECT_EQ(sha256Of(path), before) << "the file is left byte-identical";
        // The log matters as much as the file: folding it in on close would write its pages over a
        // file that is known to be damaged.
        EXPECT_EQ(sha256Of(path + QStringLiteral("-wal")), logBefore) << "and its log is not folded into it";
    }
}

// The check held open by the test: reads go on, a write waits for its verdict and takes it.
TEST(StoreUserDatabase, WritesWaitForTheFileCheckWhileReadsGoOn) {
    for (const bool passes : {true, false}) {
        SCOPED_TRACE(passes ? "the check passes" : "the check fails");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("orvel_uu1.db"));
        writeChatsThenMessages(path);
        // Guards the two flags shared with the check: checking says that it has started, released
        // lets it go on. They are declared before the database, so they outlive it.
        std::mutex mutex;
        std::condition_variable changed;
        bool checking = false;
        bool released = false;
        DatabaseOptions options;
        options.path = path;
        // The same set-up and check connection as elsewhere in these tests; only the check itself
        // is replaced by one the test can hold.
        options.setup = [](Connection& c) { setupEncryptedConnection(c, test::kTestDbKey); };
        options.openCheck = [path] { return openCheckConnection(path, test::kTestDbKey); };
        // Reports that it has started, then blocks until it is released. After that it either
        // reads the file for real or throws code 11, SQLite's code for a corrupt file. As it
        // blocks its thread, reads can go on only if they do not run on that thread.
        options.check = [&, passes](Connection& c) {
            std::unique_lock lock(mutex);
            checking = true;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
            if (passes) {
                requireReadableFile(c);
            } else {
                throw SqlError(11, 11, QStringLiteral("The database file is damaged"));
            }
        };
        AppDatabase db(std::move(options));
        // Completes while the check cannot have passed, since nothing has released it yet. If
        // reads waited for it, this line would hang.
        EXPECT_EQ(awaitTask(db.run([&db](DbSession& s) { return s.count(db.messages); })), 600)
            << "a read does not wait for the check";
        {
            std::unique_lock lock(mutex);
            // Waits until the check is really running, as the next steps rely on it. The condition
            // is tested before waiting, so a signal that came earlier is not lost, and the limit
            // keeps a check that never starts from hanging the test.
            ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return checking; }));
        }
        // The task is started but not awaited yet; awaiting it here would block for good, because
        // the release comes later on this same thread.
        QCoro::Task<> write = db.transaction([&db](DbSession& s) {
            insertRow(s, db.chats,
                      chatsCompanionForInsert(QStringLiteral("new"), QStringLiteral("Новый"), ChatKind::personal));
        });
        // Looks at the file from outside, so a write that had been committed early would show up
        // as a fourth chat.
        EXPECT_EQ(chatsInFile(path), 3) << "nothing written while the check runs";
        {
            std::lock_guard lock(mutex);
            // Changed under the lock so that the check cannot miss it between testing the flag and
            // going to sleep.
            released = true;
        }
        changed.notify_all();
        if (passes) {
            // The task is moved, since a task can be awaited by one owner only. The fourth chat
            // counted next is the row that was held back.
            EXPECT_NO_THROW(awaitTask(std::move(write)));
            EXPECT_EQ(awaitTask(db.run([&db](DbSession& s) { return s.count(db.chats); })), 4);
        } else {
            EXPECT_THROW(awaitTask(std::move(write)), SqlError);
        }
        awaitTask(db.close());
        // Counted again after the close, to cover anything that closing might still write: the
        // held row is there if the check passed, and nothing was added if it failed.
        EXPECT_EQ(chatsInFile(path), passes ? 4 : 3);
    }
}

}  // namespace orvel::data
