/*
 * Runs gnome-keyring-daemon as a child process whose home, data and runtime directories all lie in
 * a temporary directory. Both constructors go through `start`, which reports a failure by filling
 * `problem_` instead of throwing, so callers check that first.
 */
#include "support/KeyringDaemon.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <csignal>
#include <sys/prctl.h>

#include "support/PrivateBus.h"

namespace orvel::test {

KeyringDaemon::KeyringDaemon() {
    const QString bus = sharedPrivateBus().address();
    start(bus);
    // Set only after a successful start, so a failed one leaves this process's session bus as it
    // was.
    if (problem_.isEmpty()) qputenv("DBUS_SESSION_BUS_ADDRESS", bus.toUtf8());
}

KeyringDaemon::KeyringDaemon(const QString& busAddress) { start(busAddress); }

void KeyringDaemon::start(const QString& bus) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (program.isEmpty()) {
        problem_ = QStringLiteral("gnome-keyring-daemon is not installed");
        return;
    }
    if (bus.isEmpty()) {
        problem_ = QStringLiteral("no private message bus");
        return;
    }
    const QString keyrings = home_.filePath(QStringLiteral("share/keyrings"));
    QDir().mkpath(keyrings);
    QFile::setPermissions(keyrings, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
    env.insert(QStringLiteral("HOME"), home_.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("share")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.path());
    daemon_.setProcessEnvironment(env);
    // Runs in the child before the program is executed: the kernel then ends the daemon if the
    // test dies without reaching the destructor.
    daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // --unlock reads the password from standard input and creates the login keyring with it.
    daemon_.start(program,
                  {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!daemon_.waitForStarted(30000)) {
        problem_ = QStringLiteral("gnome-keyring-daemon did not start");
        return;
    }
    daemon_.write(password().toUtf8());
    // The password is sent without a newline; closing the channel marks its end.
    daemon_.closeWriteChannel();
}

KeyringDaemon::~KeyringDaemon() {
    if (daemon_.state() == QProcess::NotRunning) return;
    daemon_.terminate();
    if (!daemon_.waitForFinished(5000)) daemon_.kill();
    // `home_` is declared before `daemon_` and so outlives it; waiting here lets the daemon end
    // before its directory is removed.
    daemon_.waitForFinished(1000);
}

}  // namespace orvel::test
