/*
 * Exercises the crash reporter from the moment an error is recorded to the JSON text kept in the
 * preferences file. Records are queued on the reporter's asynchronous write chain, so tests
 * commonly record, wait with settle(), then read storedLog() and parse its entries. The hook tests
 * put a capturing Qt message handler beneath the installed error hooks, which shows which messages
 * become records and which are merely passed on. The final two tests let a child process die and
 * then reopen the preferences path it was given.
 */
#include <QJsonArray>
#include <QLoggingCategory>
#include <QMutex>
#include <QProcess>
#include <QThread>
#include <algorithm>

#include "CrashFixture.h"
#include "core/async/Spawn.h"
#include "core/crash/ErrorHooks.h"
#include "support/BuildPaths.h"
#include "support/FakeTime.h"

using namespace orvel;
using orvel::test::CrashFixture;

namespace {

using CrashReporterTest = CrashFixture;

TEST_F(CrashReporterTest, RecordHoldsKeysInOrderWithRedactedCutFields) {
    QStringList stack;
    for (int i = 0; i < 40; ++i) stack << QStringLiteral("frame %1 user@example.org").arg(i);
    const QString message = QStringLiteral("failed for +7 912 345 67 89 ") + QString(400, QChar(u'я'));
    reporter_->record(CrashError{QStringLiteral("StateError"), message}, stack.join('\n'), QStringLiteral("zone"),
                      true);
    settle();
    const QStringList log = storedLog();
    ASSERT_EQ(log.size(), 1);
    const auto record = parse(log.first());
    std::vector<std::string> keys;
    for (const auto& item : record.items()) keys.push_back(item.key());
    // ordered_json keeps keys in the order of the parsed text, so this checks the stored order
    // too; plain nlohmann::json would sort them.
    EXPECT_EQ(keys, (std::vector<std::string>{"at", "source", "fatal", "type", "message", "stack", "app", "platform",
                                              "release"}));
    // Comes from the fixture's fixed clock, milliseconds included.
    EXPECT_EQ(record["at"], "2024-03-05T15:07:09.123");
    EXPECT_EQ(record["source"], "zone");
    EXPECT_EQ(record["fatal"], true);
    EXPECT_EQ(record["type"], "StateError");
    const QString storedMessage = QString::fromStdString(record["message"].get<std::string>());
    EXPECT_TRUE(storedMessage.startsWith(QStringLiteral("failed for <телефон> яяя")));
    // Redaction leaves a 21-character prefix and 400 letters, 421 in all; the cut keeps 300 and
    // adds one ellipsis, giving 301. Cutting before redaction would give 294, because the phone
    // mark is 7 characters shorter than the number.
    EXPECT_EQ(storedMessage.size(), 301);
    EXPECT_TRUE(storedMessage.endsWith(QChar(0x2026)));
    const QString storedStack = QString::fromStdString(record["stack"].get<std::string>());
    // Of the 40 frames the first 25 are kept, joined by 24 line breaks.
    EXPECT_EQ(storedStack.count('\n'), 24);
    EXPECT_TRUE(storedStack.startsWith(QStringLiteral("frame 0 <почта>\nframe 1 <почта>")));
    EXPECT_EQ(record["app"], "1.0.0+1");
    EXPECT_EQ(record["platform"], "linux");
    EXPECT_EQ(record["release"], true);
    // The stored text is compact JSON.
    EXPECT_FALSE(log.first().contains(QStringLiteral(": ")));
}

// The stored type is the class name without its std:: prefix, what() is redacted like any other
// message, and an absent stack becomes an empty string rather than null.
TEST_F(CrashReporterTest, ExceptionGivesTypeNameAndMessage) {
    reporter_->record(std::make_exception_ptr(std::out_of_range("index 1234567 out of range")), std::nullopt,
                      QStringLiteral("zone"), true);
    settle();
    // value(0) yields an empty string when nothing was stored, so parse throws and the test fails
    // instead of indexing past the end.
    const auto record = parse(storedLog().value(0));
    EXPECT_EQ(record["type"], "out_of_range");
    EXPECT_EQ(record["message"], "index <число> out of range");
    EXPECT_EQ(record["stack"], "");
}

// A high surrogate without its partner has no valid UTF-8 form, which JSON output requires. The
// test demands one parseable entry but leaves open what replaces the bad character.
TEST_F(CrashReporterTest, InvalidTextNeverBreaksTheRecord) {
    const QString loneSurrogate = QStringLiteral("bad ") + QChar(0xD800) + QStringLiteral(" text");
    reporter_->record(CrashError{QStringLiteral("E"), loneSurrogate}, loneSurrogate, QStringLiteral("zone"));
    settle();
    ASSERT_EQ(storedLog().size(), 1);
    EXPECT_NO_THROW(parse(storedLog().first()));
}

TEST_F(CrashReporterTest, TwentyFirstRecordEvictsTheOldest) {
    // The records are queued without waiting for one another; the single settle() below waits for
    // the whole chain. With 20 places, m1 is the one dropped.
    for (int i = 1; i <= 21; ++i) recordMessage(QStringLiteral("m%1").arg(i));
    settle();
    const QStringList log = storedLog();
    ASSERT_EQ(log.size(), 20);
    EXPECT_EQ(parse(log.first())["message"], "m2");
    EXPECT_EQ(parse(log.last())["message"], "m21");
    // The file agrees with memory after a restart.
    reopen(prefs_->filePath());
    EXPECT_EQ(storedLog(), log);
}

// Records an earlier version stored without limits come back bounded, and so does every new one.
TEST_F(CrashReporterTest, EveryRecordIsBoundedOldOnesIncluded) {
    const QString huge(100000, QLatin1Char('x'));
    nlohmann::ordered_json old;
    old["at"] = "2024-01-01T00:00:00.000";
    old["source"] = huge.toStdString();
    old["type"] = "StateError";
    old["message"] = huge.toStdString();
    old["stack"] = huge.toStdString();
    old["extra"] = nlohmann::ordered_json::array({huge.toStdString()});
    // An entry that cannot be parsed has no fields to shorten, so it has to be bounded as raw
    // text.
    const QString notJson = QStringLiteral("{") + huge;
    // Writing straight to the preferences key bypasses the reporter's limits. The log store reads
    // through the same PreferencesStore, so it sees both entries.
    ASSERT_TRUE(
        prefs_->set(QLatin1String(CrashLogStore::key), QJsonArray{QString::fromStdString(old.dump()), notJson}));

    reporter_->record(CrashError{huge, huge}, huge, huge, false);
    settle();
    const QStringList stored = storedLog();
    // Two planted entries plus the new one, oldest first: an unparseable entry is kept, not
    // discarded.
    ASSERT_EQ(stored.size(), 3);
    for (const QString& entry : stored) EXPECT_LE(entry.size(), CrashLogStore::maxRecordChars);
    const auto cut = parse(stored[0]);
    // Each cut field is its limit plus one ellipsis: 300 for a message, 2000 for a stack, and 200
    // for type and source below.
    EXPECT_EQ(QString::fromStdString(cut["message"].get<std::string>()).size(), 301);
    EXPECT_EQ(QString::fromStdString(cut["stack"].get<std::string>()).size(), 2001);
    EXPECT_EQ(cut["type"], "StateError");
    EXPECT_TRUE(cut["extra"].is_null());
    EXPECT_TRUE(stored[1].startsWith(QStringLiteral("{x")));
    const auto fresh = parse(stored[2]);
    EXPECT_EQ(QString::fromStdString(fresh["type"].get<std::string>()).size(), 201);
    EXPECT_EQ(QString::fromStdString(fresh["source"].get<std::string>()).size(), 201);
}

// A future returned by record() completes normally even when the write fails, so callers need not
// handle storage errors. Waiting on both shows that the second record is not stuck behind the
// first.
TEST_F(CrashReporterTest, StorageFailureLosesTheRecordButNotTheChain) {
    reopen(unwritablePath());
    QFuture<void> first = recordMessage(QStringLiteral("one"));
    QFuture<void> second = recordMessage(QStringLiteral("two"));
    EXPECT_NO_THROW(wait(first));
    EXPECT_NO_THROW(wait(second));
    EXPECT_NO_THROW(settle());
}

// Unlike record(), enqueue() hands a step's exception to that step's own future, while later steps
// still run. The record queued between the two steps must be stored as well.
TEST_F(CrashReporterTest, EnqueuedStepsRunInOrderAndFailuresStayWithTheirStep) {
    std::vector<int> order;
    auto a = reporter_->enqueue([&]() -> QCoro::Task<> {
        order.push_back(1);
        throw std::runtime_error("step failed");
        // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the call itself instead of travelling through the returned task.
        co_return;
    });
    recordMessage(QStringLiteral("after a failing step"));
    auto c = reporter_->enqueue([&]() -> QCoro::Task<> {
        order.push_back(3);
        co_return;
    });
    EXPECT_THROW(wait(a), std::runtime_error);
    EXPECT_NO_THROW(wait(c));
    EXPECT_NO_THROW(settle());
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    EXPECT_EQ(storedLog().size(), 1);
}

TEST_F(CrashReporterTest, RecordNowStoresQueuedRecordsFirstAndOnce) {
    recordMessage(QStringLiteral("a"));
    recordMessage(QStringLiteral("b"));  // queued behind a's write
    ASSERT_TRUE(reporter_->recordNow(CrashError{QStringLiteral("E"), QStringLiteral("c")}, std::nullopt,
                                     QStringLiteral("zone"), true));
    const auto messages = [this] {
        QStringList out;
        for (const QString& e : storedLog()) out << QString::fromStdString(parse(e)["message"].get<std::string>());
        return out;
    };
    // Checked before settle(), so recordNow() itself must have stored a and b ahead of c. The
    // check after settle() shows that the pending chain does not write them again, and the one
    // after reopen() that the file agrees.
    EXPECT_EQ(messages(), (QStringList{"a", "b", "c"}));
    settle();
    EXPECT_EQ(messages(), (QStringList{"a", "b", "c"}));
    reopen(prefs_->filePath());
    EXPECT_EQ(messages(), (QStringList{"a", "b", "c"}));
}

// Captures what reaches the handler installed before the hooks.
// Messages may arrive from the store's worker threads.
struct CapturedMessages {
    // A Qt message handler is a plain function pointer and cannot carry an object, so the state is
    // static. All tests in the process share it, hence clear() in SetUp.
    static inline QMutex mutex;
    static inline QStringList seen;
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message) {
        QMutexLocker lock(&mutex);
        seen << message;
    }
    // Counts whole messages equal to the text, whereas contains() accepts a fragment.
    static qsizetype count(const QString& message) {
        QMutexLocker lock(&mutex);
        return seen.count(message);
    }
    // Whether a message holding `part` was seen.
    static bool contains(const QString& part) {
        QMutexLocker lock(&mutex);
        return std::any_of(seen.cbegin(), seen.cend(), [&](const QString& m) { return m.contains(part); });
    }
    static void clear() {
        QMutexLocker lock(&mutex);
        seen.clear();
    }
};

// The capturing handler goes in before a test installs the hooks, so the hooks find it as the
// previous handler.
class CrashHooksTest : public CrashFixture {
protected:
    void SetUp() override {
        CapturedMessages::clear();
        previous_ = qInstallMessageHandler(&CapturedMessages::handler);
    }
    void TearDown() override {
        // The hooks go first because they give back the handler they found, the capturing one.
        // Only then can the original handler be restored for good.
        hooks_.reset();
        qInstallMessageHandler(previous_);
    }

    std::vector<nlohmann::ordered_json> records() {
        settle();
        std::vector<nlohmann::ordered_json> out;
        for (const QString& e : storedLog()) out.push_back(parse(e));
        return out;
    }

    QtMessageHandler previous_ = nullptr;
    std::unique_ptr<ErrorHooks> hooks_;
};

// Six messages give two records: the ReferenceError warning and the critical one. The binding
// loop, the font warning, the debug line and the application's own category are not recorded.
TEST_F(CrashHooksTest, ScriptErrorsAndCriticalsBecomeNonFatalRecordsOtherWarningsOnlyReachThePreviousHandler) {
    hooks_ = installErrorHooks(reporter_);
    qWarning("qrc:/Orvel/Chats/ChatScreen.qml:40: ReferenceError: Slots is not defined (code 654321)");
    qWarning("qrc:/Orvel/Design/ListRow.qml:97:13: QML Loader: Binding loop detected for property \"width\"");
    qWarning("QFont::setPointSizeF: Point size <= 0 (0.000000), must be greater than 0");
    qCritical("toolkit failure");
    qDebug("debug output");
    QLoggingCategory own("orvel.test");
    qCWarning(own) << "our own log";
    const auto recs = records();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0]["source"], "qt");
    EXPECT_EQ(recs[0]["fatal"], false);
    EXPECT_EQ(recs[0]["type"], "QtWarningMsg");
    EXPECT_EQ(recs[0]["message"],
              "qrc:/Orvel/Chats/ChatScreen.qml:40: ReferenceError: Slots is not defined (code <число>)");
    EXPECT_EQ(recs[1]["type"], "QtCriticalMsg");
    for (const char* text : {"ReferenceError: Slots is not defined", "Binding loop detected", "Point size <= 0",
                             "toolkit failure", "our own log"})
        EXPECT_TRUE(CapturedMessages::contains(QString::fromLatin1(text))) << text;
}

TEST_F(CrashHooksTest, WarningsOfOtherThreadsAreRecordedOnTheReporterThread) {
    hooks_ = installErrorHooks(reporter_);
    QThread* worker = QThread::create([] { qWarning("file.qml:3: TypeError: from a worker"); });
    worker->start();
    worker->wait();
    delete worker;
    // The worker's warning reaches the reporter through this thread's event loop, which wait()
    // above was blocking. Settling at once could find the chain still empty, so spin until the
    // record shows up.
    ASSERT_TRUE(orvel::test::spinUntil([this] { return storedLog().size() == 1; }));
    EXPECT_EQ(records()[0]["message"], "file.qml:3: TypeError: from a worker");
}

TEST_F(CrashHooksTest, FailuresEscapingSpawnBecomeFatalZoneRecords) {
    hooks_ = installErrorHooks(reporter_);
    // The lambda captures nothing, so the coroutine does not depend on the closure, which dies at
    // the end of this statement.
    spawn([]() -> QCoro::Task<> {
        throw std::invalid_argument("escaped for user@example.org");
        co_return;
    }());
    const auto recs = records();
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0]["source"], "zone");
    EXPECT_EQ(recs[0]["fatal"], true);
    EXPECT_EQ(recs[0]["type"], "invalid_argument");
    EXPECT_EQ(recs[0]["message"], "escaped for <почта>");
}

TEST_F(CrashHooksTest, FailingStorageDoesNotLoop) {
    // Reopening replaces reporter_, so it must come before the hooks are given one.
    reopen(unwritablePath());
    hooks_ = installErrorHooks(reporter_);
    qWarning("file.qml:1: TypeError: first");
    // The record is written after the warning's event reaches the reporter; its failure is logged once.
    ASSERT_TRUE(
        orvel::test::spinUntil([] { return CapturedMessages::contains(QStringLiteral("crash record not stored")); }));
    settle();
    // The failure to store is itself logged. If that message were recorded, it would fail and be
    // logged again, so these extra rounds give such a loop time to show in the counts below.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    settle();
    EXPECT_EQ(CapturedMessages::count(QStringLiteral("file.qml:1: TypeError: first")), 1);
    EXPECT_EQ(CapturedMessages::count(QStringLiteral("crash record not stored")), 1);
}

TEST_F(CrashHooksTest, RemovingTheHooksRestoresHandlers) {
    hooks_ = installErrorHooks(reporter_);
    // Only one installation may be active at a time; a second one throws and leaves the first in
    // place.
    EXPECT_THROW(installErrorHooks(reporter_), std::logic_error);
    hooks_.reset();
    qWarning("file.qml:2: TypeError: after removal");
    spawn([]() -> QCoro::Task<> {
        throw std::runtime_error("unrecorded");
        co_return;
    }());
    EXPECT_TRUE(records().empty());
    EXPECT_TRUE(CapturedMessages::contains(QStringLiteral("after removal")));
    hooks_ = installErrorHooks(reporter_);  // a new installation is allowed again
}

TEST_F(CrashReporterTest, ExceptionEndingTheProcessIsStoredBeforeItEnds) {
    QProcess child;
    child.start(orvel::test::besideTestProgram(ORVEL_CORE_CHILD), {QStringLiteral("terminate"), prefs_->filePath()});
    ASSERT_TRUE(child.waitForFinished(20000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    // Another process wrote the record, so a new store has to read it from disk.
    reopen(prefs_->filePath());
    const QStringList log = storedLog();
    ASSERT_FALSE(log.isEmpty());
    const auto last = parse(log.last());
    EXPECT_EQ(last["source"], "zone");
    EXPECT_EQ(last["fatal"], true);
    // The child declares this type in an unnamed namespace, which is left out of the stored name.
    EXPECT_EQ(last["type"], "Escaping");
    EXPECT_EQ(last["message"], "escaped from an event handler, token <число>");
}

// The child removes its hooks and drops its reporter before calling qFatal, so the record cannot
// depend on either still being held by the caller.
TEST_F(CrashReporterTest, AFatalMessageAfterTheHooksWentIsStillRecorded) {
    QProcess child;
    child.start(orvel::test::besideTestProgram(ORVEL_CORE_CHILD),
                {QStringLiteral("fatal-at-exit"), prefs_->filePath()});
    ASSERT_TRUE(child.waitForFinished(20000));
    // qFatal aborts the process; a child that merely returned an error code would report a normal
    // exit.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    reopen(prefs_->filePath());
    const QStringList log = storedLog();
    ASSERT_FALSE(log.isEmpty()) << "the quit's fatal message left no record";
    const auto last = parse(log.last());
    EXPECT_EQ(last["message"], "fatal while closing");
}

}  // namespace
