/*
 * Checks how LinuxShell hands files to the desktop over D-Bus, on a private bus where a fake
 * service accepts, refuses or is absent. A Round joins the shell, the service and a recorder of
 * fallback URLs; a test sends one request through it, then compares the answer, the recorded URLs
 * and the message the service got. Both bus tests walk the same case table, which holds them to
 * one rule: a refusal or a missing service leads to the fallback, and the fallback's result
 * becomes the answer. The last test does without a bus.
 */
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/linux/LinuxShell.h"
#include "support/FakeTime.h"
#include "support/PrivateBus.h"

namespace {

using orvel::host::LinuxShell;

// Plays one desktop service: records each call and answers it with `answer`.
class FakeService : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    // Returning true tells QtDBus that the message was dealt with, so it sends no error reply of
    // its own; the reply has to go out from here.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        calls << message;
        connection.send(answer(message));
        return true;
    }
    // Must be set before the object is registered: calling an empty std::function throws.
    std::function<QDBusMessage(const QDBusMessage&)> answer;
    QList<QDBusMessage> calls;
};

enum class Service { Missing, Accepts, Refuses };

// Device and inode together identify a file, which lets an open descriptor be compared with a path
// although their texts and numbers have nothing in common. A failed stat gives the pair 0, 0.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOfPath(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? FileIdentity{info.st_dev, info.st_ino}
                                                                   : FileIdentity{};
}

FileIdentity identityOfDescriptor(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? FileIdentity{info.st_dev, info.st_ino} : FileIdentity{};
}

// One round on the private bus: a client connection with its shell, and the service as `kind` says.
class Round {
public:
    Round(Service kind, const QString& serviceName, const QString& objectPath, const QVariantList& success,
          bool fallbackAccepts)
        : id_(QString::number(++count_)), fallbackAccepts_(fallbackAccepts) {
        const QString address = orvel::test::sharedPrivateBus().address();
        if (kind != Service::Missing) {
            QDBusConnection connection = QDBusConnection::connectToBus(address, serviceConnection());
            // Captured by value, because calls arrive from the event loop after the constructor's
            // parameters are gone.
            service_.answer = [kind, success](const QDBusMessage& call) {
                return kind == Service::Accepts
                           ? call.createReply(success)
                           : call.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotAllowed"),
                                                   QStringLiteral("refused"));
            };
            // The object goes in before the name, so a caller that can find the name also finds
            // the object. The first step that fails leaves ready_ false.
            ready_ = connection.isConnected() && connection.registerVirtualObject(objectPath, &service_) &&
                     connection.registerService(serviceName);
        } else {
            ready_ = true;
        }
        QDBusConnection client = QDBusConnection::connectToBus(address, clientConnection());
        ready_ = ready_ && client.isConnected();
        // The client connection is copied into the callback; QDBusConnection copies share one
        // underlying connection, so it stays usable after this local ends.
        shell_ = std::make_unique<LinuxShell>(
            nullptr, [client] { return client; },
            [this](const QUrl& url) {
                fallbackUrls << url;
                return fallbackAccepts_;
            });
    }
    // The shell goes first, while its connection is still open. Qt keeps named connections until
    // they are disconnected by name, so letting the QDBusConnection objects go out of scope would
    // not close them.
    ~Round() {
        shell_.reset();
        QDBusConnection::disconnectFromBus(clientConnection());
        QDBusConnection::disconnectFromBus(serviceConnection());
    }

    // Setup failures are kept for the test to assert on, since a gtest ASSERT cannot return out of
    // a constructor.
    bool ready() const { return ready_; }
    LinuxShell& shell() { return *shell_; }
    const QList<QDBusMessage>& calls() const { return service_.calls; }

    // Runs one request and waits for its answer.
    std::optional<bool> run(const std::function<void(LinuxShell::Done)>& request) {
        std::optional<bool> accepted;
        int answers = 0;
        request([&](bool value) {
            accepted = value;
            ++answers;
        });
        // If no answer comes in time, `accepted` stays empty, which equals neither true nor false,
        // so the caller's comparison fails too.
        orvel::test::spinUntil([&] { return answers > 0; }, 20000);
        // A few more passes of the event loop let a surplus second answer arrive, so the count
        // below means exactly one and not just at least one.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(answers, 1);
        return accepted;
    }

    QList<QUrl> fallbackUrls;

private:
    QString clientConnection() const { return QStringLiteral("orvel-shell-client-") + id_; }
    QString serviceConnection() const { return QStringLiteral("orvel-shell-service-") + id_; }

    // Qt hands back the existing connection when a name is used again, so each round takes a new
    // number: the first uses orvel-shell-client-1 and orvel-shell-service-1.
    static inline int count_ = 0;
    QString id_;
    bool fallbackAccepts_;
    bool ready_ = false;
    FakeService service_;
    std::unique_ptr<LinuxShell> shell_;
};

// `accepted` is the answer the request must give, `fellBack` whether the fallback must have been
// called. When the service refuses and fallbackAccepts is true, the error leads to one fallback
// call and the answer is still true; only a fallback that fails as well makes it false.
const struct ServiceCase {
    const char* name;
    Service service;
    bool fallbackAccepts;
    bool accepted;
    bool fellBack;
} kServiceCases[] = {
    {"the service accepts", Service::Accepts, true, true, false},
    {"the service refuses", Service::Refuses, true, true, true},
    {"no service, the default program opens", Service::Missing, true, true, true},
    {"no service and the default program fails", Service::Missing, false, false, true},
};

TEST(LinuxShellOnABus, OpenWithAsksThePortalToLetTheUserChoose) {
    ASSERT_FALSE(orvel::test::sharedPrivateBus().address().isEmpty()) << "dbus-daemon did not start";
    QTemporaryDir folder;
    // Cyrillic letters and a space in the name make the path depend on correct encoding, both when
    // the file is opened and in the fallback URL.
    const QString file = folder.filePath(QStringLiteral("смета 2.ods"));
    // The temporary QFile closes at the end of the statement and leaves an empty file behind,
    // which is enough to open and identify.
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    for (const ServiceCase& c : kServiceCases) {
        SCOPED_TRACE(c.name);
        // The success reply carries an object path, as the portal answers with the handle of its
        // request.
        Round round(
            c.service, QStringLiteral("org.freedesktop.portal.Desktop"),
            QStringLiteral("/org/freedesktop/portal/desktop"),
            {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/freedesktop/portal/desktop/request/1/t")))},
            c.fallbackAccepts);
        ASSERT_TRUE(round.ready());
        EXPECT_EQ(round.run([&](LinuxShell::Done done) { round.shell().openWith(file, std::move(done)); }), c.accepted);
        EXPECT_EQ(round.fallbackUrls, c.fellBack ? QList<QUrl>{QUrl::fromLocalFile(file)} : QList<QUrl>());
        // With no service registered nothing records calls, so there is no message to look at.
        if (c.service == Service::Missing) continue;
        ASSERT_EQ(round.calls().size(), 1);
        const QDBusMessage& call = round.calls().front();
        EXPECT_EQ(call.interface(), QStringLiteral("org.freedesktop.portal.OpenURI"));
        EXPECT_EQ(call.member(), QStringLiteral("OpenFile"));
        // A string for the parent window, a file descriptor, and a map of options.
        EXPECT_EQ(call.signature(), QStringLiteral("sha{sv}"));
        ASSERT_EQ(call.arguments().size(), 3);
        // The file travels as an open descriptor, whose number differs between sender and
        // receiver; only device and inode show that it is the same file.
        const auto descriptor = qvariant_cast<QDBusUnixFileDescriptor>(call.arguments().at(1));
        ASSERT_TRUE(descriptor.isValid());
        EXPECT_EQ(identityOfDescriptor(descriptor.fileDescriptor()), identityOfPath(file));
        // QtDBus delivers a nested a{sv} as a QDBusArgument, so it takes qdbus_cast to turn it
        // into a map.
        const QVariantMap options = qdbus_cast<QVariantMap>(call.arguments().at(2));
        EXPECT_EQ(options.value(QStringLiteral("ask")), QVariant(true));
    }
}

TEST(LinuxShellOnABus, RevealAsksTheFileManagerToSelectTheFile) {
    ASSERT_FALSE(orvel::test::sharedPrivateBus().address().isEmpty()) << "dbus-daemon did not start";
    QTemporaryDir folder;
    // The space and the # need escaping in a URI: the name must arrive as a%20b%231.txt, as a bare
    // # would start a fragment and cut the path short.
    const QString file = folder.filePath(QStringLiteral("a b#1.txt"));
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    for (const ServiceCase& c : kServiceCases) {
        SCOPED_TRACE(c.name);
        // ShowItems returns nothing, so the success reply has no arguments.
        Round round(c.service, QStringLiteral("org.freedesktop.FileManager1"),
                    QStringLiteral("/org/freedesktop/FileManager1"), {}, c.fallbackAccepts);
        ASSERT_TRUE(round.ready());
        EXPECT_EQ(round.run([&](LinuxShell::Done done) { round.shell().reveal(file, std::move(done)); }), c.accepted);
        // Without a file manager the containing folder opens.
        EXPECT_EQ(round.fallbackUrls, c.fellBack ? QList<QUrl>{QUrl::fromLocalFile(folder.path())} : QList<QUrl>());
        if (c.service == Service::Missing) continue;
        ASSERT_EQ(round.calls().size(), 1);
        const QDBusMessage& call = round.calls().front();
        EXPECT_EQ(call.interface(), QStringLiteral("org.freedesktop.FileManager1"));
        EXPECT_EQ(call.member(), QStringLiteral("ShowItems"));
        // An array of URIs followed by one string, the startup id.
        EXPECT_EQ(call.signature(), QStringLiteral("ass"));
        ASSERT_EQ(call.arguments().size(), 2);
        EXPECT_EQ(call.arguments().at(0).toStringList(),
                  QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)});
    }
}

TEST(LinuxShell, WithoutASessionBusTheDefaultProgramOpens) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("x.txt"));
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    QList<QUrl> opened;
    // A QDBusConnection made from a name that was never connected reports itself as not connected,
    // which stands for a session without a bus.
    LinuxShell shell(
        nullptr, [] { return QDBusConnection(QStringLiteral("orvel-not-connected")); },
        [&opened](const QUrl& url) {
            opened << url;
            return true;
        });
    int answers = 0;
    // Acceptance adds 1 and refusal 100, so the sum checks number and value at once: two
    // acceptances give 2, one of each gives 101. No event loop runs before the check, so both
    // answers must come before the calls return.
    shell.openWith(file, [&answers](bool accepted) { answers += accepted ? 1 : 100; });
    shell.reveal(file, [&answers](bool accepted) { answers += accepted ? 1 : 100; });
    EXPECT_EQ(answers, 2);
    // The file itself for openWith, its folder for reveal, in the order of the calls. The outer
    // parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile(file), QUrl::fromLocalFile(folder.path())}));
    EXPECT_TRUE(shell.openUrl(QUrl(QStringLiteral("https://orvel.example/"))));
    EXPECT_EQ(opened.last(), QUrl(QStringLiteral("https://orvel.example/")));
}

}  // namespace
