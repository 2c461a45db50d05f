// The password store as a desktop has it: gnome-keyring with an encrypted login keyring, locked, and
// its real unlock prompt (gcr's prompter on an X server of the test's own), cancelled and then
// answered with the keys a user presses.

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <sys/prctl.h>

#include "core/storage/LockAwareSecureStore.h"
#include "support/AwaitTask.h"
#include "support/KeyringDaemon.h"
#include "support/Requirement.h"
#include "support/XvfbServer.h"

namespace orvel {
namespace {

using test::awaitTask;
using test::spinUntil;

// An absolute path, because the prompter is started directly and not looked up through PATH. The
// requirement at the top of the test checks this same file.
const QString kPrompter = QStringLiteral("/usr/libexec/gcr-prompter");
// The store under test and the direct entry lookups share this service name, so a lookup asks
// about the very entry the store wrote.
const QString kService = QStringLiteral("Orvel prompt test");

// gcr's system prompter on the test's X server; started again when it went idle and quit.
class Prompter {
public:
    explicit Prompter(QString display) : display_(std::move(display)) {}
    // Asks the process to quit and gives it 5 s before killing it. Nothing is done when no process
    // runs, for example when another prompter already owned the bus name.
    ~Prompter() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
    }
    // Returns true at once while the bus name is owned, so a running prompter is reused. Otherwise
    // it starts one and waits for the name, not just for the process, because a process that has
    // only just started cannot take calls yet. Call it before each read that is expected to
    // prompt.
    bool ensureRunning() {
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        const QString name = QStringLiteral("org.gnome.keyring.SystemPrompter");
        if (bus->isServiceRegistered(name)) return true;
        // The name can be gone while the old process is still exiting. QProcess does not start a
        // second program while one runs, so the exit is awaited first.
        if (process_.state() != QProcess::NotRunning) process_.waitForFinished(5000);
        // Starts from a copy of the test's own environment, since one holding only the three
        // variables below would drop PATH, HOME and any session bus address set there.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        // On a Wayland desktop GTK could otherwise open its window there, where xdotool on the
        // test's X server would not find it.
        env.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("x11"));
        process_.setProcessEnvironment(env);
        // Runs in the child before the program is loaded. The kernel then sends SIGTERM to the
        // prompter when the thread that started it ends, so a crashed test that never reaches the
        // destructor leaves no prompter behind.
        process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(kPrompter, {});
        return spinUntil([&] { return bus->isServiceRegistered(name).value(); });
    }

private:
    QString display_;
    QProcess process_;
};

// xdotool on the test's X server.
QString xdotool(const QString& display, const QStringList& arguments) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(10000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// A single look without waiting. The search prints one window id per line and the first is taken,
// so "12\n34" gives "12" and no match gives an empty string.
QString shownPrompt(const QString& display) {
    return xdotool(display, {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("Unlock")})
        .section(QLatin1Char('\n'), 0, 0);
}

// The unlock prompt's window once it shows; empty when none shows within the bound.
QString promptWindow(const QString& display) {
    QString window;
    // The assignment inside the condition keeps the result of the latest look, so after a timeout
    // the empty string of the last try is returned.
    spinUntil([&] { return !(window = shownPrompt(display)).isEmpty(); });
    return window;
}

// `keys` is a whole xdotool command, such as key with a key name or type with its options. Keys go
// to the focused window, so the focus is set first and --sync waits until it has arrived.
void press(const QString& display, const QString& window, const QStringList& keys) {
    xdotool(display, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    xdotool(display, keys);
}

// Asks the Secret Service directly, past the store under test. A failed ASSERT here only leaves
// this helper, so the caller checks the lock state itself afterwards.
void lockTheLoginKeyring() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
    // Lock takes an array of object paths, so even a single collection is sent as a list.
    call << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath("/org/freedesktop/secrets/collection/login")});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
}

// Follows one key through a write, a lock, a refusal and a successful unlock. Each stage starts
// from the state the one before it left, so the order of the blocks matters.
TEST(KeyringPrompt, ACancelledUnlockOfARealKeyringStaysLockedAndTheNextUnlockReads) {
    ORVEL_REQUIRE(test::XvfbServer::installed(), "Xvfb is not installed (package xvfb)");
    ORVEL_REQUIRE(QFileInfo(kPrompter).isExecutable(), "gcr-prompter is not installed (package gcr)");
    ORVEL_REQUIRE(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
                  "xdotool is not installed (package xdotool)");
    static test::KeyringDaemon keyring;  // the keyring client keeps its first connection
    ORVEL_REQUIRE(keyring.problem().isEmpty(), keyring.problem().toStdString());
    ASSERT_TRUE(spinUntil([] {
        return QDBusConnection::sessionBus()
            .interface()
            ->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"))
            .value();
    })) << "the keyring took no name on the bus";
    test::XvfbServer x;
    ORVEL_REQUIRE(!x.display().isEmpty(), "no X display could be started");
    // Declared after the X server and therefore destroyed before it: the prompter is stopped while
    // its display still exists.
    Prompter prompter(x.display());

    auto status = std::make_shared<KeyringStatus>();
    // The lock query and the entry lookup handed to the store are the same functions the test
    // calls itself, so both judge the keyring by the same answers.
    LockAwareSecureStore store(std::make_shared<KeychainSecureStore>(kService), &secretServiceLock, status,
                               [](QString key) { return secretServiceEntry(kService, std::move(key)); });
    ASSERT_EQ(awaitTask(secretServiceLock()), KeyringLock::unlocked) << "unlocked at sign-in, as on a desktop";
    awaitTask(store.write(QStringLiteral("db-key"), QStringLiteral("the key")));
    EXPECT_EQ(awaitTask(secretServiceEntry(kService, QStringLiteral("db-key"))), KeyringEntry::unlocked)
        << "the search finds what the keychain library stored";
    EXPECT_EQ(awaitTask(secretServiceEntry(kService, QStringLiteral("other"))), KeyringEntry::absent);

    lockTheLoginKeyring();
    ASSERT_EQ(awaitTask(secretServiceLock()), KeyringLock::locked);
    EXPECT_EQ(awaitTask(secretServiceEntry(kService, QStringLiteral("db-key"))), KeyringEntry::locked);
    EXPECT_EQ(awaitTask(secretServiceEntry(kService, QStringLiteral("other"))), KeyringEntry::absent)
        << "a locked keyring still tells which entries it holds";

    // The user cancels the prompt.
    ASSERT_TRUE(prompter.ensureRunning());
    // The read is left pending here. Awaiting it on the spot would block, as the key press that
    // ends it comes only further down.
    test::Watched<std::optional<QString>> cancelled(store.read(QStringLiteral("db-key")));
    const QString first = promptWindow(x.display());
    ASSERT_FALSE(first.isEmpty()) << "the unlock prompt shows";
    EXPECT_TRUE(status->waitingForUnlock()) << "the program says what it waits for";
    press(x.display(), first, {QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(spinUntil([&] { return cancelled.done(); }));
    EXPECT_THROW(cancelled.get(), SecureStoreLockedError) << "a cancelled unlock is no missing key";
    EXPECT_TRUE(status->refused());
    EXPECT_FALSE(status->waitingForUnlock());
    // Nobody answers a prompt here, so the write has to fail on the refusal already recorded. Had
    // it gone through, the last read would return "a new key".
    EXPECT_THROW(awaitTask(store.write(QStringLiteral("db-key"), QStringLiteral("a new key"))), SecureStoreLockedError)
        << "nothing is written over a refusal";
    // The next search takes the first window named Unlock, so a prompt still closing would be
    // mistaken for the new one and receive the password.
    ASSERT_TRUE(spinUntil([&] { return shownPrompt(x.display()).isEmpty(); })) << "the prompt closed";

    // Trying again, the user types the password.
    status->tryAgain();
    ASSERT_TRUE(prompter.ensureRunning());
    test::Watched<std::optional<QString>> unlocked(store.read(QStringLiteral("db-key")));
    const QString second = promptWindow(x.display());
    ASSERT_FALSE(second.isEmpty()) << "trying again opens the prompt once more";
    // The password is typed with 20 ms between the keys. Return is sent by a separate key command,
    // since type would enter the word letter by letter.
    press(x.display(), second,
          {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), test::KeyringDaemon::password()});
    press(x.display(), second, {QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(spinUntil([&] { return unlocked.done(); }));
    EXPECT_EQ(unlocked.get(), QStringLiteral("the key")) << "the stored key, unchanged";
    EXPECT_FALSE(status->refused());
    // The answer to the prompt opened the keyring itself and not just the one entry that was read.
    EXPECT_EQ(awaitTask(secretServiceLock()), KeyringLock::unlocked);
}

}  // namespace
}  // namespace orvel
