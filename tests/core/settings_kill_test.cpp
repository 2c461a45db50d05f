/*
 * Starts a helper process that writes a preferences file a thousand times, kills it partway, and
 * checks that the file left behind is whole JSON and matches the last write the helper reported.
 * The two processes are linked by the progress numbers on the child's standard output, which are
 * read while it runs and once more after its death.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/BuildPaths.h"
#include "support/FakeTime.h"

namespace {

// The child prints one line per completed write; the last complete line it printed.
int lastProgress(const QByteArray& output) {
    const QList<QByteArray> lines = output.split('\n');
    // Scans from the end: "49\n50\n5" splits into 49, 50 and 5, the last piece is passed over and
    // 50 is returned.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        bool ok = false;
        const int value = it->toInt(&ok);
        if (ok && it != lines.rbegin()) return value;  // the final piece may be cut short
    }
    return 0;
}

TEST(SettingsKill, ChildKilledDuringThousandWritesLeavesAFileThatParses) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    QProcess child;
    child.start(orvel::test::besideTestProgram(ORVEL_CORE_CHILD),
                {QStringLiteral("writes"), path, QStringLiteral("1000")});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray output;
    const bool midway = orvel::test::spinUntil(
        [&] {
            output += child.readAllStandardOutput();
            // An early exit ends the wait too, so the check on the running state reports it rather
            // than a timeout.
            return lastProgress(output) >= 50 || child.state() == QProcess::NotRunning;
        },
        20000);
    ASSERT_TRUE(midway);
    ASSERT_EQ(child.state(), QProcess::Running) << "the child finished before it could be killed";
    child.kill();
    ASSERT_TRUE(child.waitForFinished());
    // Collects lines printed between the last poll and the kill; without them confirmed could be
    // too low and the upper bound on seq would fail.
    output += child.readAllStandardOutput();
    const int confirmed = lastProgress(output);
    ASSERT_LT(confirmed, 1000);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    ASSERT_TRUE(doc.isObject());
    const QJsonObject values = doc.object();
    EXPECT_EQ(values.value("language").toString(), QStringLiteral("en"));
    EXPECT_EQ(values.value("pinned_chats").toArray().size(), 200);
    // Every write the child saw completed is in the file; at most the one under way is missing.
    const qint64 seq = values.value("tvk_seq.u1").toInteger();
    EXPECT_GE(seq, confirmed);
    EXPECT_LE(seq, confirmed + 1);
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.corrupt-*"}).isEmpty());
}

}  // namespace
