// A process killed while the store writes leaves each transaction wholly there or wholly absent.
// The writer runs as a child copy of this test program (started with ORVEL_STORE_CRASH_CHILD set);
// it does its work before main and is killed with SIGKILL.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "data/store/AppDatabase.h"
#include "data/store/UserDatabase.h"
#include "support/StoreTesting.h"

namespace orvel::data {

namespace {

// Marks a complete transaction: a chat with any other number of messages was torn.
constexpr int kMessagesPerChat = 50;

// Writes one chat and its messages through the caller's session. It opens no transaction itself,
// so the caller must wrap it in one for the rows to stand or fall together.
void writeChat(DbSession& s, const AppDatabase& db, int n) {
    const QString chat = QStringLiteral("c%1").arg(n);
    insertRow(s, db.chats, chatsCompanionForInsert(chat, QStringLiteral("Chat"), ChatKind::group));
    for (int i = 0; i < kMessagesPerChat; ++i)
        insertRow(
            s, db.messages,
            messagesCompanionForInsert(QStringLiteral("%1-m%2").arg(chat).arg(i), chat, QStringLiteral("u"),
                                       QStringLiteral("body"), DbDateTime::fromMillis(i, true), MessageStatus::sent));
}

// The child: "inside|<path>" dies in the middle of one transaction; "loop|<path>" commits
// transactions one after another, announcing each, until it is killed.
[[noreturn]] void runChild(const QString& spec) {
    const QString mode = spec.section(u'|', 0, 0);
    // Takes everything after the first bar, so a path that contains a bar itself stays whole.
    auto db = openEncryptedDatabase(spec.section(u'|', 1), test::kTestDbKey);
    if (mode == u"inside") {
        auto task = db->transaction([db = db.get()](DbSession& s) {
            writeChat(s, *db, 0);
            // Raised after the rows are written but before the callback returns, so the commit is
            // never reached. SIGKILL cannot be caught, so no destructor or rollback runs either.
            std::raise(SIGKILL);
        });
    } else {
        for (int n = 0; n < 100'000; ++n) {
            // n is captured by value, because the callback may run after the loop has moved on.
            auto task = db->transaction([db = db.get(), n](DbSession& s) {
                // Printed before the writes: a number tells that its transaction has begun, not
                // that it is committed.
                std::printf("%d\n", n);
                // Output to a pipe is buffered in blocks, so without the flush the parent would
                // not see the numbers in time.
                std::fflush(stdout);
                writeChat(s, *db, n);
            });
        }
    }
    // Keeps the process alive for work still running in the store, yet lets a child that nobody
    // kills end by itself.
    std::this_thread::sleep_for(std::chrono::seconds(60));
    std::_Exit(3);
}

// Initialised before main, so in the child runChild takes over and no test starts there. In the
// parent the variable is unset and startup goes on.
const bool kIsChild = [] {
    const QByteArray spec = qgetenv("ORVEL_STORE_CRASH_CHILD");
    if (!spec.isEmpty()) runChild(QString::fromUtf8(spec));
    return false;
}();

// The caller owns the returned process. The child inherits the parent's environment plus the one
// variable that turns it into a writer.
QProcess* startChild(const QString& mode, const QString& path) {
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVEL_STORE_CRASH_CHILD"), mode + u'|' + path);
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(), {});
    return p;
}

// What a database holds after a kill; fullChats counts the chats with exactly kMessagesPerChat
// messages.
struct Counts {
    qint64 chats, messages, fullChats;
    QString integrity;
};

Counts countsOf(const QString& path) {
    auto db = openEncryptedDatabase(path, test::kTestDbKey);
    const Counts c = test::awaitTask(db->run([&db](DbSession& s) {
        // Chats with 50, 50 and 12 messages would give chats 3, messages 112 and fullChats 2.
        return Counts{
            s.count(db->chats), s.count(db->messages),
            fromSql<qint64>(s.connection().queryValue(
                QStringLiteral(
                    "SELECT count(*) FROM (SELECT chat_id FROM messages GROUP BY chat_id HAVING count(*) = %1)")
                    .arg(kMessagesPerChat))),
            std::get<QString>(s.connection().queryValue(QStringLiteral("PRAGMA integrity_check")))};
    }));
    // Closed before returning, so the next opener of the file does not meet this connection.
    test::awaitTask(db->close());
    return c;
}

}  // namespace

TEST(StoreCrash, AProcessKilledInsideATransactionLeavesNoneOfIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("crash.db"));
    std::unique_ptr<QProcess> child(startChild(QStringLiteral("inside"), path));
    ASSERT_TRUE(child->waitForFinished(30'000));
    // Tells death by signal from an ordinary exit, which would mean the child never got to the
    // kill.
    EXPECT_EQ(child->exitStatus(), QProcess::CrashExit);
    const Counts c = countsOf(path);
    EXPECT_EQ(c.chats, 0);
    EXPECT_EQ(c.messages, 0);
    EXPECT_EQ(c.integrity, QStringLiteral("ok"));
}

TEST(StoreCrash, AProcessKilledBetweenCommitsKeepsEveryCommittedTransactionWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("crash.db"));
    qint64 lastChats = 0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::unique_ptr<QProcess> child(startChild(QStringLiteral("loop"), path));
        ASSERT_TRUE(child->waitForStarted(10'000));
        QByteArray announced;
        // Waits for 3, 4 and then 5 announcements in successive rounds, so transactions were under
        // way before the kill. Ten seconds without output also end the wait.
        while (announced.count('\n') < 3 + round && child->waitForReadyRead(10'000))
            announced += child->readAllStandardOutput();
        // A pause of 1 to 24 ms, as the upper bound is excluded, lets the kill land at varying
        // points of a transaction.
        std::this_thread::sleep_for(std::chrono::milliseconds(QRandomGenerator::global()->bounded(1, 25)));
        child->kill();
        ASSERT_TRUE(child->waitForFinished(10'000));
        const Counts c = countsOf(path);
        EXPECT_EQ(c.integrity, QStringLiteral("ok"));
        EXPECT_EQ(c.messages, c.chats * kMessagesPerChat);
        // The total alone could hide a torn pair, such as 49 and 51 messages; this requires each
        // chat to be full.
        EXPECT_EQ(c.fullChats, c.chats);
        EXPECT_GE(c.chats, 1);
        lastChats = c.chats;
        // The next child numbers its chats from 0 again: empty the file first.
        auto db = openEncryptedDatabase(path, test::kTestDbKey);
        // The condition 1 holds for every row. Only chats are named, so the next round's message
        // count relies on messages going with their chat.
        test::awaitTask(db->run([&db](DbSession& s) { s.remove(db->chats, {QStringLiteral("1"), {}}); }));
        test::awaitTask(db->close());
    }
    EXPECT_GE(lastChats, 1);
}

}  // namespace orvel::data
