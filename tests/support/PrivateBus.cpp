/*
 * Starts a dbus-daemon on a configuration written to a temporary folder and takes the address from
 * the first line it prints. The shared instance is made on first request and deleted by a Google
 * Test environment registered at that moment.
 */
#include "support/PrivateBus.h"

#include <QFile>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/prctl.h>

namespace orvel::test {

PrivateBus::PrivateBus() {
    QFile config(folder_.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly)) return;
    config.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                     .arg(folder_.path())
                     .toUtf8());
    // Closing flushes the text to disk before the daemon reads it.
    config.close();
    // Runs in the child before the daemon's program is loaded; the kernel then sends it SIGTERM
    // when its parent dies, even if no destructor ran.
    daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                  QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(30000)) return;
    // Output may arrive in pieces, so this waits for a whole line and gives up after 5 s without
    // new data.
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {}
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
    daemon_.terminate();
    if (!daemon_.waitForFinished(5000)) daemon_.kill();
    daemon_.waitForFinished(1000);
}

namespace {

PrivateBus* runningBus = nullptr;

class BusShutdown : public ::testing::Environment {
public:
    void TearDown() override {
        delete runningBus;
        runningBus = nullptr;
    }
};

}  // namespace

PrivateBus& sharedPrivateBus() {
    if (!runningBus) {
        runningBus = new PrivateBus;
        ::testing::AddGlobalTestEnvironment(new BusShutdown);
    }
    return *runningBus;
}

}  // namespace orvel::test
