/*
 * Runs the built host program as a child process and judges it by its log, its exit code and the
 * libraries mapped into its memory. The waiting helpers move the child's merged output into one
 * growing log, which the checks then search. A test waits for a log line before it acts, so that
 * the program has reached the state under test, and ends the child before it reads the last
 * output. The tray test also plays the tray host from this process on a private bus, so it waits
 * by running the event loop instead of blocking.
 */
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "CommandLine.h"
#include "support/BuildPaths.h"
#include "support/FakeTime.h"
#include "support/PrivateBus.h"
#include "support/QmlWarningCheck.h"
#include "support/Requirement.h"
#include "support/XvfbServer.h"

namespace {

// One child process with the text read from it so far. Reading empties the process's own buffer,
// so checks have to search `log`. Destroying the QProcess kills a child that still runs, so a test
// that stops at a failed assertion leaves none behind.
struct ProgramRun {
    QProcess process;
    QString log;
};

// Starts the real program (offscreen unless `env` says otherwise) on the data folder.
void start(ProgramRun& run, const QTemporaryDir& data, const QStringList& args,
           QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) {
    // A platform that is already set wins. The tray test relies on this to run on xcb, and a value
    // from the caller's shell is kept in the same way.
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ORVEL_DATA_DIR"), data.path());
    // Replaces logging rules inherited from the caller, so the host category's info messages are
    // on in every run made here.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("orvel.host.info=true"));
    run.process.setProcessEnvironment(env);
    // Qt's log messages may go to standard error; merged, they arrive through the same readAll as
    // standard output.
    run.process.setProcessChannelMode(QProcess::MergedChannels);
    run.process.start(orvel::test::besideTestProgram(ORVEL_PROGRAM_PATH), args);
    // A failed assertion leaves only this helper, not the test. The wait that follows then returns
    // false at once, because the process is not running.
    ASSERT_TRUE(run.process.waitForStarted(10000));
}

// Text already in the log counts, so lines may be awaited in another order than they were written.
// To wait for a repeat of a line, remove the earlier one from the log first.
bool waitForLine(ProgramRun& run, const QString& needle, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!run.log.contains(needle)) {
        // The loop condition looks at the log before this line gives up, so a line read in the
        // same pass in which the program ended is still found.
        if (timer.elapsed() > timeoutMs || run.process.state() == QProcess::NotRunning) return false;
        // Wakes early when output arrives. The 200 ms limit brings the loop back to check the
        // deadline and the process state while the program is silent.
        run.process.waitForReadyRead(200);
        run.log += QString::fromUtf8(run.process.readAll());
    }
    return true;
}

// As waitForLine, serving this program's own event loop meanwhile (its bus services answer there).
bool serveUntilLine(ProgramRun& run, const QString& needle, int timeoutMs) {
    // The spin ends on the line or on the end of the program, so the log is searched once more to
    // tell the two apart.
    return orvel::test::spinUntil(
               [&] {
                   run.log += QString::fromUtf8(run.process.readAll());
                   return run.log.contains(needle) || run.process.state() == QProcess::NotRunning;
               },
               timeoutMs) &&
           run.log.contains(needle);
}

// The program's own output names no QML fault, as every test program's check does for its own.
void expectNoQmlFault(ProgramRun& run) {
    // Takes in what was written after the last wait. Callers let the process finish first, so
    // messages from its shutdown are checked too.
    run.log += QString::fromUtf8(run.process.readAll());
    for (const QString& line : run.log.split(QLatin1Char('\n')))
        EXPECT_FALSE(orvel::test::isQmlFault(line)) << line.toStdString();
}

// Needs a running program. If it does not end within 10 seconds, the assertion returns from here
// and the exit code and QML checks are skipped.
void stop(ProgramRun& run) {
    run.process.terminate();
    ASSERT_TRUE(run.process.waitForFinished(10000));
    EXPECT_EQ(run.process.exitCode(), 0) << run.log.toStdString();
    expectNoQmlFault(run);
}

TEST(HostProgram, ShowsTheWindowAndExitsCleanlyWhenClosed) {
    // Declared before the run, so it is destroyed after it: the child is gone before its data
    // folder is deleted.
    QTemporaryDir data;
    ProgramRun run;
    start(run, data, {});
    ASSERT_TRUE(waitForLine(run, QStringLiteral("main window shown"), 20000)) << run.log.toStdString();
    ASSERT_TRUE(waitForLine(run, QStringLiteral("first frame drawn"), 20000)) << run.log.toStdString();
    EXPECT_EQ(run.log.count(QStringLiteral("scene graph")), 1) << "the renderer choice is logged once";
    run.process.terminate();  // closes the window like its close button
    ASSERT_TRUE(run.process.waitForFinished(10000));
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process.exitCode(), 0) << run.log.toStdString();
    expectNoQmlFault(run);
}

TEST(HostProgram, DrawsItsFirstWindowWithoutTheMediaFramework) {
    QTemporaryDir data;
    ProgramRun run;
    start(run, data, {});
    // The maps are read only after a frame was drawn. Read earlier, a missing library might just
    // not have been loaded yet.
    ASSERT_TRUE(waitForLine(run, QStringLiteral("first frame drawn"), 20000)) << run.log.toStdString();
    // Qt Multimedia and its audio libraries come with the voice module, at the first voice played.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(run.process.processId()));
    // The kernel offers this file only while the process lives, so it is read before `stop`.
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_FALSE(mapped.contains("libQt6Multimedia")) << "the media framework was loaded with the window";
    EXPECT_FALSE(mapped.contains("liborvel_voice")) << "the voice module was loaded with the window";
    // Botan comes with the crypto module, at the first hash or signature.
    EXPECT_FALSE(mapped.contains("libbotan")) << "Botan was loaded with the window";
    EXPECT_FALSE(mapped.contains("liborvel_crypto")) << "the crypto module was loaded with the window";
    // The checks above would also pass on empty or foreign text; this one shows that the text
    // lists the program's libraries.
    EXPECT_TRUE(mapped.contains("libapp.so")) << "the maps read are the program's";
    stop(run);
}

TEST(HostProgram, MinimizedWithoutTrayStillGivesAWindow) {
    QTemporaryDir data;
    ProgramRun run;
    start(run, data, {QStringLiteral("--minimized")});
    // The offscreen platform has no system tray, so the window must not stay hidden.
    ASSERT_TRUE(waitForLine(run, QStringLiteral("first frame drawn"), 20000)) << run.log.toStdString();
    run.process.terminate();
    ASSERT_TRUE(run.process.waitForFinished(10000));
    EXPECT_EQ(run.process.exitCode(), 0);
}

// `first` stays up throughout. The starts in the loop share its data folder, so they must pass
// their arguments on and end by themselves with code 0.
TEST(HostProgram, ASecondStartHandsItsArgumentsToTheFirstAndExits) {
    QTemporaryDir data;
    ProgramRun first;
    start(first, data, {QStringLiteral("--minimized")});
    ASSERT_TRUE(waitForLine(first, QStringLiteral("first frame drawn"), 20000)) << first.log.toStdString();

    // Autostart firing while the program runs leaves its window alone; a plain start brings it forward.
    for (const QStringList& args :
         {QStringList{QStringLiteral("--minimized")}, QStringList{QStringLiteral("orvel://chat/1")}}) {
        // A fresh run in each pass, so its log holds nothing from the pass before.
        ProgramRun second;
        start(second, data, args);
        ASSERT_TRUE(second.process.waitForFinished(20000));
        second.log += QString::fromUtf8(second.process.readAll());
        EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.process.exitCode(), 0) << second.log.toStdString();
        EXPECT_TRUE(second.log.contains(QStringLiteral("handed the start over"))) << second.log.toStdString();
        EXPECT_FALSE(second.log.contains(QStringLiteral("first frame drawn"))) << "the second start opened no window";
        ASSERT_TRUE(waitForLine(first, QStringLiteral("handed over by a second start"), 10000))
            << first.log.toStdString();
        // Without this the second pass would find the line of the first pass and return before its
        // own hand-over arrived.
        first.log.remove(QStringLiteral("handed over by a second start"));
    }
    ASSERT_TRUE(waitForLine(first, QStringLiteral("main window brought to the front"), 10000))
        << first.log.toStdString();
    // Two hand-overs but one raise: `--minimized` adds none and the chat link adds one. Had the
    // earlier start raised the window as well, the count would be 2.
    EXPECT_EQ(first.log.count(QStringLiteral("main window brought to the front")), 1);

    // A start on another data folder is a program of its own.
    QTemporaryDir otherData;
    // Starts while `first` still runs, and only the folder differs, so a window here shows that
    // the hand-over depends on the data folder.
    ProgramRun other;
    start(other, otherData, {});
    ASSERT_TRUE(waitForLine(other, QStringLiteral("main window shown"), 20000)) << other.log.toStdString();
    stop(other);
    stop(first);
}

TEST(HostProgram, AProgramThatWasKilledDoesNotHoldTheNextStart) {
    QTemporaryDir data;
    ProgramRun killed;
    start(killed, data, {});
    ASSERT_TRUE(waitForLine(killed, QStringLiteral("main window shown"), 20000)) << killed.log.toStdString();
    // Unlike terminate, kill gives the program no chance to tidy up, so whatever it keeps in the
    // data folder is still there for the next start.
    killed.process.kill();
    ASSERT_TRUE(killed.process.waitForFinished(10000));
    ProgramRun next;
    start(next, data, {});
    ASSERT_TRUE(waitForLine(next, QStringLiteral("main window shown"), 20000)) << next.log.toStdString();
    EXPECT_FALSE(next.log.contains(QStringLiteral("another start owns the data folder")));
    stop(next);
}

TEST(HostCommandLine, DropsTheProgramPathAndKeepsTheRest) {
    using orvel::host::commandLineArgumentsUtf8;
    // Without even a program path there is nothing to drop, and the result is empty too.
    EXPECT_EQ(commandLineArgumentsUtf8({}), QStringList{});
    EXPECT_EQ(commandLineArgumentsUtf8({QStringLiteral("/opt/orvel")}), QStringList{});
    EXPECT_EQ(
        commandLineArgumentsUtf8({QStringLiteral("orvel"), QStringLiteral("--minimized"), QStringLiteral("привет")}),
        (QStringList{QStringLiteral("--minimized"), QStringLiteral("привет")}));
    // Half of a surrogate pair has no UTF-8 form. The argument turns into an empty string but
    // keeps its place, so `x` is still the second one.
    const QString lone = QString(QChar(0xD800));
    EXPECT_EQ(commandLineArgumentsUtf8({QStringLiteral("orvel"), lone, QStringLiteral("x")}),
              (QStringList{QString(), QStringLiteral("x")}));
    // The flag may stand anywhere in the list but must match as a whole, so `--minimized=1` does
    // not count.
    EXPECT_TRUE(orvel::host::startsMinimized({QStringLiteral("a"), QStringLiteral("--minimized")}));
    EXPECT_FALSE(orvel::host::startsMinimized({QStringLiteral("--minimized=1")}));
}

}  // namespace

namespace {

TEST(HostProgram, ExitsWithOneWhenTheApplicationModuleIsMissing) {
    // The program and its libraries without libapp.so: the engine must refuse to start.
    QTemporaryDir folder;
    const QFileInfo program(orvel::test::besideTestProgram(ORVEL_PROGRAM_PATH));
    for (const QString& name :
         {program.fileName(), QStringLiteral("liborvel_engine.so"), QStringLiteral("liborvel_screen_guard_plugin.so")})
        ASSERT_TRUE(QFile::copy(program.dir().filePath(name), folder.filePath(name))) << name.toStdString();
    // Starting the copy needs the execute permission for its owner.
    QFile::setPermissions(folder.filePath(program.fileName()), QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    QTemporaryDir data;
    QProcess process;
    // Set up by hand because `start` runs the program from its built location, while this test
    // needs the copy.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ORVEL_DATA_DIR"), data.path());
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(program.dir().path());  // a module in the working directory is never used
    process.start(folder.filePath(program.fileName()), {});
    // Nothing terminates the program here; it has to give up by itself. The wait also returns
    // false if the copy could not be started at all.
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 1);
}

}  // namespace

namespace {

// Plays the desktop's tray host (a StatusNotifierWatcher with a registered host).
class FakeTrayHost : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
public:
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registeredItems() const { return items; }
    // The registered names in order of arrival; the test uses the first as the address for its
    // click.
    QStringList items;

public slots:
    // Runs only while this process turns its event loop, which is why the tray test waits with
    // `serveUntilLine`.
    void RegisterStatusNotifierItem(const QString& service) { items << service; }
    void RegisterStatusNotifierHost(const QString&) {}
};

TEST(HostProgram, StartedMinimizedItWaitsInTheTrayUntilTheIconIsClicked) {
    ORVEL_REQUIRE(orvel::test::XvfbServer::installed(), "Xvfb is not installed (package xvfb)");
    orvel::test::XvfbServer x;
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start on any display from :90 to :99";
    const QString address = orvel::test::sharedPrivateBus().address();
    ASSERT_FALSE(address.isEmpty()) << "dbus-daemon did not start";
    FakeTrayHost host;
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("orvel-tray-host"));
    // The object is exported before the service name is claimed, so whoever sees the name can
    // already reach the object. Both happen before the program starts, which then finds a tray
    // from the beginning.
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &host,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Cleared so that the desktop session in which the tests run cannot steer the program's choice
    // of platform theme.
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                             "QT_QPA_PLATFORMTHEME", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), x.display());
    // Points the program's session bus at the private one, where the fake watcher is registered.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    QTemporaryDir data;
    ProgramRun run;
    start(run, data, {QStringLiteral("--minimized")}, env);
    ASSERT_TRUE(serveUntilLine(run, QStringLiteral("started minimized"), 30000)) << run.log.toStdString();
    // The log line and the registration may come in either order, so each has its own wait.
    ASSERT_TRUE(orvel::test::spinUntil([&] { return !host.items.isEmpty(); }, 10000));
    EXPECT_FALSE(run.log.contains(QStringLiteral("main window shown"))) << run.log.toStdString();
    EXPECT_FALSE(run.log.contains(QStringLiteral("brought to the front"))) << run.log.toStdString();

    // A click on the icon, as the tray host reports it.
    QDBusMessage activate =
        QDBusMessage::createMethodCall(host.items.first(), QStringLiteral("/StatusNotifierItem"),
                                       QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"));
    // The click position, x and y, which Activate takes as two integers.
    activate << 10 << 10;
    // Sent without waiting for the reply; the log line awaited next is the proof that the click
    // arrived.
    bus.asyncCall(activate);
    ASSERT_TRUE(serveUntilLine(run, QStringLiteral("main window brought to the front"), 20000))
        << run.log.toStdString();
    stop(run);
    // Qt keeps a named connection until it is disconnected by name, and this one still exports
    // `host`, which ends with the test.
    QDBusConnection::disconnectFromBus(QStringLiteral("orvel-tray-host"));
}

}  // namespace

#include "host_program_test.moc"
