#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace orvel::test {

// A real Secret Service: gnome-keyring-daemon on a private message bus, over a login keyring of its
// own, encrypted with `password()` and unlocked at start as a desktop sign-in does (so storing asks
// nothing and the user's own keyring is never touched). Locked again, it asks through the system
// prompter, as on a desktop.
class KeyringDaemon {
public:
    static QString password() { return QStringLiteral("orvel-test-keyring"); }

    // On this test program's shared private bus, which becomes the program's session bus; once set it
    // stays for the life of the program, as the keyring client keeps its first connection.
    KeyringDaemon();
    // On the bus at `busAddress`, for programs started with that session bus; this process's own
    // session bus is left alone.
    explicit KeyringDaemon(const QString& busAddress);
    ~KeyringDaemon();
    KeyringDaemon(const KeyringDaemon&) = delete;
    KeyringDaemon& operator=(const KeyringDaemon&) = delete;

    // Empty when it runs; otherwise why it does not.
    const QString& problem() const { return problem_; }

private:
    void start(const QString& bus);

    QTemporaryDir home_;
    QProcess daemon_;
    QString problem_;
};

}  // namespace orvel::test
