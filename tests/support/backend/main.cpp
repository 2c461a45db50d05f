// orvel-test-backend: the test backend as a program of its own, for tests that run the real program.
//   orvel-test-backend --make-root <dir>                      writes <dir>/root.pem and <dir>/root.key
//   orvel-test-backend --root <dir> --port <n> --log <file>   serves HTTPS and WSS on 127.0.0.1:<n>
//   with --media <ws url> --media-key <key> and the key's secret in ORVEL_TEST_MEDIA_SECRET, also the
//   calls service, whose rooms are on that media server, reached through a wss front on 127.0.0.1
// The log gets one line per request: the method, the path (no query) and the Host and Origin headers.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUrl>
#include <cstdio>

#include <memory>

#include "support/CallsService.h"
#include "support/MediaServer.h"
#include "support/TestBackend.h"
#include "support/TlsFront.h"
#include "support/backend/PhoneAccounts.h"

namespace {

using orvel::test::RecordedRequest;
using orvel::test::TestBackend;
using orvel::test::TestRoot;

constexpr int kRootDays = 365;

// Returns the exit code, so that main can report and leave in one statement.
int fail(const QString& why) {
    std::fprintf(stderr, "orvel-test-backend: %s\n", qPrintable(why));
    return 2;
}

// QSaveFile writes to a temporary file and commit gives it the final name, so a failure leaves an
// existing file as it was. The permissions are set before commit, so the key never stands under
// its final name with wider ones. A failed write needs no check of its own, since commit then
// returns false.
bool writeFile(const QString& path, const QString& text, QFileDevice::Permissions permissions) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(text.toUtf8());
    return file.setPermissions(permissions) && file.commit();
}

// A missing, unreadable or empty file gives an empty string, which main treats as no root at all.
QString readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// kind is a prefix with its own trailing space, or empty. A plain request reads "GET /id/v1/me
// host=... origin=...", and an upgrade has "upgrade " in front; a header that was not sent leaves
// nothing after its equals sign.
QByteArray logLine(const char* kind, const RecordedRequest& request) {
    return QByteArray(kind) + request.method + ' ' + request.path + " host=" + request.header("host") +
           " origin=" + request.header("origin") + '\n';
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption makeRoot(QStringLiteral("make-root"), QStringLiteral("Write a new root to <dir>."),
                                      QStringLiteral("dir"));
    const QCommandLineOption root(QStringLiteral("root"), QStringLiteral("The root's folder."), QStringLiteral("dir"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("The port on 127.0.0.1."),
                                  QStringLiteral("n"));
    const QCommandLineOption log(QStringLiteral("log"), QStringLiteral("The request log."), QStringLiteral("file"));
    const QCommandLineOption media(QStringLiteral("media"), QStringLiteral("The media server's ws:// address."),
                                   QStringLiteral("url"));
    const QCommandLineOption mediaKey(QStringLiteral("media-key"), QStringLiteral("The media server's API key."),
                                      QStringLiteral("key"));
    parser.addOptions({makeRoot, root, port, log, media, mediaKey});
    parser.addHelpOption();
    // Ends the program by itself on --help or an unknown option, so the code below sees only known
    // ones.
    parser.process(app);

    // This mode makes the root and leaves without serving; the serving options are ignored when
    // given with it.
    if (parser.isSet(makeRoot)) {
        const QDir dir(parser.value(makeRoot));
        if (!QDir().mkpath(dir.path())) return fail(QStringLiteral("cannot make ") + dir.path());
        const TestRoot made = TestRoot::make(kRootDays);
        // The key is written first, and if that fails the certificate is not written. The key is
        // for the owner alone, while others may read the certificate, which clients need in order
        // to trust the server.
        if (!writeFile(dir.filePath(QStringLiteral("root.key")), made.keyPem, QFile::ReadOwner | QFile::WriteOwner) ||
            !writeFile(dir.filePath(QStringLiteral("root.pem")), made.certificatePem,
                       QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther))
            return fail(QStringLiteral("cannot write the root to ") + dir.path());
        return 0;
    }

    bool portOk = false;
    const uint portNumber = parser.value(port).toUInt(&portOk);
    // An absent or non-numeric port leaves portOk false. Port 0 is refused because it would mean a
    // free port of the system's choice, while the caller has to know the address; the upper limit
    // makes the later cast to quint16 lossless.
    if (!parser.isSet(root) || !portOk || portNumber == 0 || portNumber > 65535 || !parser.isSet(log))
        return fail(QStringLiteral("needs --make-root <dir>, or --root <dir> --port <n> --log <file>"));
    const QDir rootDir(parser.value(root));
    const TestRoot own{readFile(rootDir.filePath(QStringLiteral("root.pem"))),
                       readFile(rootDir.filePath(QStringLiteral("root.key")))};
    if (own.certificatePem.isEmpty() || own.keyPem.isEmpty())
        return fail(QStringLiteral("no root in ") + rootDir.path());
    QFile logFile(parser.value(log));
    // Append keeps the lines of earlier runs, and Unbuffered passes each line on at once, so a
    // test can read the log while this program runs.
    if (!logFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return fail(QStringLiteral("cannot write ") + logFile.fileName());

    orvel::test::TestLeaf leaf;
    try {
        leaf = own.issueLeaf(QStringLiteral("127.0.0.1"));
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
    TestBackend backend(leaf);
    orvel::test::PhoneAccounts accounts(backend);
    // Declared out here because the handlers run during app.exec(), long after the block below has
    // ended. The pass callback holds front by reference, and calls is destroyed before front.
    std::unique_ptr<orvel::test::TlsFront> front;
    std::unique_ptr<orvel::test::CallsService> calls;
    if (parser.isSet(media)) {
        const QUrl mediaUrl(parser.value(media));
        const QString key = parser.value(mediaKey);
        // Taken from the environment, so the secret does not show in the program's argument list.
        const QByteArray secret = qgetenv("ORVEL_TEST_MEDIA_SECRET");
        // port() is -1 when the address names none, so the port has to be written out. Only ws is
        // accepted, since the front speaks plain TCP to the media server.
        if (mediaUrl.scheme() != QLatin1String("ws") || mediaUrl.port() <= 0 || key.isEmpty() || secret.isEmpty())
            return fail(
                QStringLiteral("--media needs a ws://<host>:<port> address, --media-key and "
                               "ORVEL_TEST_MEDIA_SECRET"));
        front = std::make_unique<orvel::test::TlsFront>(leaf, mediaUrl);
        // Has to come before any pass is made, because wssUrl contains the port that listening
        // assigns.
        if (!front->listen()) return fail(QStringLiteral("the media front cannot listen"));
        // Callers are identified through the phone sign-in, so the calls service knows the same
        // users as the other routes.
        calls = std::make_unique<orvel::test::CallsService>(
            backend.http(), [&accounts](const RecordedRequest& r) { return accounts.userOf(r); });
        // Made anew for each call: the room token is bound to the room and the user, while the
        // address is the front's and not the media server's own.
        calls->passes = [&front, key, secret](const QString& room, const QString& user) {
            return orvel::test::RoomPass{front->wssUrl(), orvel::test::MediaServer::roomToken(key, secret, room, user)};
        };
    }
    // Both log handlers are connected before listening starts, so the first request is logged too.
    QObject::connect(&backend.http(), &orvel::test::TestHttpsServer::requestReceived,
                     [&](const RecordedRequest& r) { logFile.write(logLine("", r)); });
    QObject::connect(&backend, &TestBackend::upgradeRequested,
                     [&](const RecordedRequest& r) { logFile.write(logLine("upgrade ", r)); });
    if (!backend.listenOnOnePort(quint16(portNumber)))
        return fail(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(portNumber));
    // Written only once the port is open, so a process watching the log can take this line as the
    // sign that connections are accepted.
    logFile.write(QByteArrayLiteral("listening on 127.0.0.1:") + QByteArray::number(portNumber) + '\n');
    return app.exec();
}
