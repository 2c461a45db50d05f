#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace orvel::test {

// A private message bus (a dbus-daemon of its own), so no desktop service of the machine answers.
// Ends with the test program even when the program is killed.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // The bus address; empty when the daemon did not start.
    const QString& address() const { return address_; }

private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
};

// One bus for the whole test program, stopped after the last test while the application still exists.
PrivateBus& sharedPrivateBus();

}  // namespace orvel::test
