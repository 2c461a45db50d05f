#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace orvel::test {

// A real Secret Service for this test program: gnome-keyring-daemon on a private message bus, over a
// login keyring of its own stored without a password (so storing asks nothing and the user's own
// keyring is never touched). The program's session bus becomes that bus; once set it stays for the
// life of the program, as the keyring client keeps its first connection.
class KeyringDaemon {
public:
    KeyringDaemon();
    ~KeyringDaemon();
    KeyringDaemon(const KeyringDaemon&) = delete;
    KeyringDaemon& operator=(const KeyringDaemon&) = delete;

    // Empty when it runs; otherwise why it does not.
    const QString& problem() const { return problem_; }

private:
    QTemporaryDir home_;
    QProcess daemon_;
    QString problem_;
};

}  // namespace orvel::test
