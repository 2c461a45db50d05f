/*
 * Provides a PulseAudio address, either from the environment or from a daemon started here, and
 * publishes its own daemon through PULSE_SERVER only once the socket exists. Any failed step
 * leaves the address empty.
 */
#include "support/SoundServer.h"

#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <csignal>
#include <sys/prctl.h>

#include "support/FakeTime.h"

namespace orvel::test {

bool SoundServer::installed() { return !QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty(); }

SoundServer::SoundServer() {
    previous_ = qgetenv("PULSE_SERVER");
    if (!previous_.isEmpty()) {
        // With a server already named, no daemon is started, so the destructor returns early and
        // leaves the variable as it was.
        address_ = QString::fromLocal8Bit(previous_);
        return;
    }
    if (!installed() || !runtime_.isValid()) return;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The daemon makes its socket below this folder, and with HOME there too it stays away from
    // the user's own files.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    environment.insert(QStringLiteral("HOME"), runtime_.path());
    daemon_.setProcessEnvironment(environment);
    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    daemon_.start(QStringLiteral("pulseaudio"),
                  {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"), QStringLiteral("-n"),
                   QStringLiteral("--disallow-exit"), QStringLiteral("--log-level=error"),
                   QStringLiteral("--load=module-null-sink sink_name=orvel_null"),
                   QStringLiteral("--load=module-native-protocol-unix")});
    if (!daemon_.waitForStarted(10000)) return;
    const QString socket = runtime_.filePath(QStringLiteral("pulse/native"));
    // Ends as soon as the socket appears or the daemon exits, so an early exit does not cost the
    // full 10 s.
    if (!spinUntil([&] { return QFileInfo::exists(socket) || daemon_.state() != QProcess::Running; }, 10000)) return;
    if (daemon_.state() != QProcess::Running) return;
    address_ = QStringLiteral("unix:") + socket;
    qputenv("PULSE_SERVER", address_.toLocal8Bit());
}

SoundServer::~SoundServer() {
    if (daemon_.state() == QProcess::NotRunning) return;
    // Reached only with a daemon of our own, which is started only when the variable was unset or
    // empty, so there is no earlier address to put back.
    qunsetenv("PULSE_SERVER");
    daemon_.terminate();
    if (!daemon_.waitForFinished(5000)) daemon_.kill();
    daemon_.waitForFinished(1000);
}

}  // namespace orvel::test
