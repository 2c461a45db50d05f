/*
 * Locates a program built against the test backend and runs that backend for it.
 * ServerBuild::find() takes the origin, port and root folder from the build's CMake cache, and
 * BackendProgram passes the same port and root to the backend process, so both sides agree. The
 * backend's log file is the only channel back: readiness and later requests are both detected by
 * polling it for line prefixes.
 */
#include "ServerBuild.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <csignal>
#include <sys/prctl.h>

#include "ProgramRun.h"
#include "support/BuildPaths.h"
#include "support/MediaServer.h"

namespace orvel::test {

namespace {

QString cacheValue(const QString& cache, const char* name) {
    const QRegularExpression line(QStringLiteral("^%1:[A-Z]+=(.*)$").arg(QLatin1String(name)),
                                  QRegularExpression::MultilineOption);
    return line.match(cache).captured(1).trimmed();
}

}  // namespace

ServerBuild ServerBuild::find() {
    ServerBuild build;
    const QByteArray set = qgetenv("ORVEL_SERVER_BUILD_DIR");
    const QString dir = set.isEmpty() ? besideTestProgram(ORVEL_SERVER_BUILD_RELATIVE) : QString::fromLocal8Bit(set);
    QFile cache(QDir(dir).filePath(QStringLiteral("CMakeCache.txt")));
    if (!cache.open(QIODevice::ReadOnly)) {
        build.problem = QStringLiteral("no server build in %1 (scripts/test.sh makes it)").arg(dir);
        return build;
    }
    const QString text = QString::fromUtf8(cache.readAll());
    build.origin = cacheValue(text, "ORVEL_API_ORIGIN");
    const QUrl url(build.origin);
    // Without an explicit port url.port() is -1, which wraps to 65535 here; that is why the check
    // below tests url.port() and not build.port.
    build.port = quint16(url.port());
    build.rootDir = QFileInfo(cacheValue(text, "ORVEL_PINNED_ROOTS_PEM")).path();
    build.program = QDir(dir).filePath(QStringLiteral("bin/orvel"));
    // Only the first failed check is reported, and the other fields stay filled in, so callers
    // must go by problem.
    if (url.scheme() != QLatin1String("https") || url.host() != QLatin1String("127.0.0.1") || url.port() <= 0)
        build.problem = QStringLiteral("the server build's origin is not https://127.0.0.1:<port>: ") + build.origin;
    else if (!QFileInfo::exists(QDir(build.rootDir).filePath(QStringLiteral("root.key"))))
        build.problem = QStringLiteral("the server build pins no root made by orvel-test-backend");
    else if (!QFileInfo(build.program).isExecutable())
        build.problem = QStringLiteral("the server build has no program: ") + build.program;
    return build;
}

BackendProgram::BackendProgram(const ServerBuild& build, const MediaServer* media) {
    // The port is fixed by the build, so a backend outliving a crashed test would keep it from the
    // next run.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList arguments{QStringLiteral("--root"), build.rootDir,
                          QStringLiteral("--port"), QString::number(build.port),
                          QStringLiteral("--log"),  folder_.filePath(QStringLiteral("requests.log"))};
    if (media) {
        arguments << QStringLiteral("--media") << media->url() << QStringLiteral("--media-key") << media->apiKey();
        // The secret stays out of the process list.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORVEL_TEST_MEDIA_SECRET"), QString::fromLatin1(media->apiSecret()));
        process_.setProcessEnvironment(env);
    }
    process_.start(besideTestProgram("orvel-test-backend"), arguments);
    if (!process_.waitForStarted(kStepBoundMs)) {
        problem_ = QStringLiteral("orvel-test-backend did not start");
        return;
    }
    // The backend logs its "listening on" line to the same file as requests, so the request wait
    // serves as the readiness check too.
    if (!waitForRequest(QStringLiteral("listening on"), kStepBoundMs))
        problem_ = QStringLiteral("orvel-test-backend does not listen on port %1").arg(build.port);
}

// folder_ is declared before process_ and so is removed after it, which keeps the log's folder in
// place until the backend has been stopped.
BackendProgram::~BackendProgram() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished(1000);
}

// Reads the whole log afresh on each call; a log that cannot be opened, such as one not created
// yet, counts as no requests.
QStringList BackendProgram::requests() const {
    QFile file(folder_.filePath(QStringLiteral("requests.log")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Lines logged before the call match too, as each pass starts from the top of the log. The log is
// read before the clock is checked, so a timeout of 0 still looks once.
bool BackendProgram::waitForRequest(const QString& prefix, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        for (const QString& line : requests())
            if (line.startsWith(prefix)) return true;
        if (timer.elapsed() >= timeoutMs || process_.state() == QProcess::NotRunning) return false;
        process_.waitForFinished(100);  // a pause that ends early if the backend dies
    }
}

}  // namespace orvel::test
