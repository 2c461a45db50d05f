/*
 * Starts an Xvfb process on the first display number that works and stops it in the destructor.
 * The constructor blocks until the server reports that it is ready, so a non-empty display() can
 * be used at once.
 */
#include "support/XvfbServer.h"

#include <QStandardPaths>
#include <csignal>
#include <sys/prctl.h>

namespace orvel::test {

namespace {
constexpr int kFirstDisplay = 90;
constexpr int kLastDisplay = 99;
constexpr int kStartTimeoutMs = 10000;
}  // namespace

bool XvfbServer::installed() { return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(); }

XvfbServer::XvfbServer(QSize size) {
    if (!installed()) return;
    // Runs in the child before Xvfb starts: the kernel sends it SIGTERM when its parent dies, so a
    // crashed test, whose destructor never runs, leaves no server behind.
    server_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    for (int number = kFirstDisplay; number <= kLastDisplay; ++number) {
        const QString display = QStringLiteral(":%1").arg(number);
        // The server writes its display number to standard output once it takes connections.
        server_.start(QStringLiteral("Xvfb"),
                      {display, QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                       QStringLiteral("-displayfd"), QStringLiteral("1")});
        // A program that cannot be started would fail on the other numbers too, so the search ends
        // here with display_ empty.
        if (!server_.waitForStarted(kStartTimeoutMs)) return;
        // Ends on a full line, on the server's exit, or when nothing arrives within the timeout.
        while (!server_.canReadLine() && server_.state() == QProcess::Running &&
               server_.waitForReadyRead(kStartTimeoutMs)) {}
        if (server_.canReadLine() && server_.state() == QProcess::Running) {
            display_ = display;
            return;
        }
        // That display is taken: the server gave up.
        server_.kill();
        server_.waitForFinished(kStartTimeoutMs);
    }
}

XvfbServer::~XvfbServer() {
    if (server_.state() == QProcess::NotRunning) return;
    server_.terminate();
    // Gives the server five seconds to end by itself before killing it.
    if (!server_.waitForFinished(5000)) server_.kill();
    server_.waitForFinished(1000);
}

}  // namespace orvel::test
