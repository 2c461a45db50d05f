#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "CommandLine.h"

namespace {

struct ProgramRun {
    QProcess process;
    QString log;
};

// Starts the real program offscreen on a fresh data folder.
void start(ProgramRun& run, const QTemporaryDir& data, const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ORVEL_DATA_DIR"), data.path());
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("orvel.host.info=true"));
    run.process.setProcessEnvironment(env);
    run.process.setProcessChannelMode(QProcess::MergedChannels);
    run.process.start(QStringLiteral(ORVEL_PROGRAM_PATH), args);
    ASSERT_TRUE(run.process.waitForStarted(10000));
}

bool waitForLine(ProgramRun& run, const QString& needle, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!run.log.contains(needle)) {
        if (timer.elapsed() > timeoutMs || run.process.state() == QProcess::NotRunning) return false;
        run.process.waitForReadyRead(200);
        run.log += QString::fromUtf8(run.process.readAll());
    }
    return true;
}

TEST(HostProgram, ShowsTheWindowAndExitsCleanlyWhenClosed) {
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

TEST(HostCommandLine, DropsTheProgramPathAndKeepsTheRest) {
    using orvel::host::commandLineArgumentsUtf8;
    EXPECT_EQ(commandLineArgumentsUtf8({}), QStringList{});
    EXPECT_EQ(commandLineArgumentsUtf8({QStringLiteral("/opt/orvel")}), QStringList{});
    EXPECT_EQ(commandLineArgumentsUtf8({QStringLiteral("orvel"), QStringLiteral("--minimized"), QStringLiteral("привет")}),
              (QStringList{QStringLiteral("--minimized"), QStringLiteral("привет")}));
    const QString lone = QString(QChar(0xD800));
    EXPECT_EQ(commandLineArgumentsUtf8({QStringLiteral("orvel"), lone, QStringLiteral("x")}),
              (QStringList{QString(), QStringLiteral("x")}));
    EXPECT_TRUE(orvel::host::startsMinimized({QStringLiteral("a"), QStringLiteral("--minimized")}));
    EXPECT_FALSE(orvel::host::startsMinimized({QStringLiteral("--minimized=1")}));
}

}  // namespace

namespace {

TEST(HostProgram, ExitsWithOneWhenTheApplicationModuleIsMissing) {
    // The program and its libraries without libapp.so: the engine must refuse to start.
    QTemporaryDir folder;
    const QFileInfo program(QStringLiteral(ORVEL_PROGRAM_PATH));
    for (const QString& name : {program.fileName(), QStringLiteral("liborvel_engine.so"),
                                QStringLiteral("liborvel_screen_guard_plugin.so")})
        ASSERT_TRUE(QFile::copy(program.dir().filePath(name), folder.filePath(name))) << name.toStdString();
    QFile::setPermissions(folder.filePath(program.fileName()), QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    QTemporaryDir data;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ORVEL_DATA_DIR"), data.path());
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(program.dir().path());  // a module in the working directory is never used
    process.start(folder.filePath(program.fileName()), {});
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 1);
}

}  // namespace
