/*
 * Runs a media server under node for a test, signs the tokens its clients join with and calls its
 * room administration over HTTP. The constructor checks what the server needs, starts it with a
 * fresh key and secret, and takes the address from the line it prints when ready. If a step fails,
 * `problem_` holds the reason and `url_` stays empty, which also turns the administration calls
 * into no-ops. Those calls share `roomService`, which signs its own admin token and spins the
 * event loop until the reply arrives.
 */
#include "support/MediaServer.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QUrl>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>

#include "support/BuildPaths.h"
#include "support/FakeTime.h"

namespace orvel::test {

namespace {

constexpr auto kHost = "127.0.0.2";
constexpr int kStartMs = 30000;
constexpr int kCallMs = 15000;

// JSON web tokens need the URL-safe alphabet without padding, so every token part and the
// signature pass through here.
QByteArray base64Url(const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The text is longer than the byte count: 6 bytes give 8 characters and 32 give 43.
QByteArray randomText(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char& c : raw) c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return base64Url(raw);
}

// libwebrtc gathers no candidates on loopback interfaces: 127.0.0.2 must be on another device.
bool hostOnOwnDevice() {
    const QHostAddress host(QString::fromLatin1(kHost));
    for (const QNetworkInterface& device : QNetworkInterface::allInterfaces()) {
        if (device.flags().testFlag(QNetworkInterface::IsLoopBack)) continue;
        for (const QNetworkAddressEntry& entry : device.addressEntries())
            if (entry.ip() == host) return true;
    }
    return false;
}

}  // namespace

// Only the exact text "true" counts; "1" or an unset variable lets tests skip.
bool mustRunEverything() { return qEnvironmentVariable("CI") == QLatin1String("true"); }

MediaServer::MediaServer() {
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString script = besideTestProgram(ORVEL_MEDIA_SERVER_SCRIPT);
    // The environment variable takes precedence over the path built in.
    const QString modules =
        qEnvironmentVariable("ORVEL_MEDIA_SERVER_MODULES", QStringLiteral(ORVEL_MEDIA_SERVER_MODULES));
    if (node.isEmpty()) {
        problem_ = QStringLiteral("node is not installed (scripts/setup.sh installs it)");
        return;
    }
    for (const char* package : {"werift", "@livekit/protocol", "ws"}) {
        if (!QFileInfo::exists(modules + QLatin1Char('/') + QLatin1String(package) + QStringLiteral("/package.json"))) {
            problem_ = QStringLiteral("the media server's package %1 is missing in %2: run scripts/setup.sh")
                           .arg(QLatin1String(package), modules);
            return;
        }
    }
    if (!hostOnOwnDevice()) {
        problem_ = QStringLiteral("no device carries %1: run the tests through tests/support/media_server/netns-run.sh")
                       .arg(QLatin1String(kHost));
        return;
    }

    // Both values are new for each server, so a token signed for one is not valid at another.
    apiKey_ = QStringLiteral("orvel-test-") + QString::fromLatin1(randomText(6));
    apiSecret_ = randomText(32);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORVEL_MEDIA_API_KEY"), apiKey_);
    environment.insert(QStringLiteral("ORVEL_MEDIA_API_SECRET"), QString::fromLatin1(apiSecret_));
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The child is killed by the kernel if the test process dies before the destructor can stop
    // it.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // Port 0 lets the system pick a free port, so the real one is known only from the server's
    // ready line.
    process_.start(node, {script, QStringLiteral("--modules"), modules, QStringLiteral("--host"), QLatin1String(kHost),
                          QStringLiteral("--port"), QStringLiteral("0")});
    if (!process_.waitForStarted(kStartMs)) {
        problem_ = QStringLiteral("the media server did not start: ") + process_.errorString();
        return;
    }
    QByteArray line;
    // Each poll reads at most one line, and a later line replaces an earlier one, so other output
    // before the ready line is passed over. The state check ends the wait early when the server
    // exits, instead of using up the 30 seconds.
    spinUntil(
        [&] {
            if (process_.canReadLine()) line = process_.readLine().trimmed();
            return line.startsWith("ready ") || process_.state() != QProcess::Running;
        },
        kStartMs);
    if (!line.startsWith("ready ")) {
        // The exit code means something only once the process has ended, so a server that is still
        // running gets a message of its own.
        problem_ = process_.state() == QProcess::Running
                       ? QStringLiteral("the media server did not get ready")
                       : QStringLiteral("the media server ended with exit code %1").arg(process_.exitCode());
        kill();
        return;
    }
    url_ = QString::fromLatin1(line.mid(6));
}

MediaServer::~MediaServer() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) kill();
}

// Does nothing once the process has ended, so it can be called repeatedly. `url_` and `problem_`
// keep their values, so a server killed by a test still looks usable from these two.
void MediaServer::kill() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(5000);
}

QString MediaServer::signToken(const QJsonObject& claims, const QByteArray& secret) {
    const QByteArray header =
        base64Url(QJsonDocument(QJsonObject{{"alg", "HS256"}, {"typ", "JWT"}}).toJson(QJsonDocument::Compact));
    const QByteArray body = header + '.' + base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    // The signature covers the encoded header and claims joined by the dot, not the raw JSON, so
    // `body` must go into the token exactly as it was signed.
    const QByteArray signature = QMessageAuthenticationCode::hash(body, secret, QCryptographicHash::Sha256);
    return QString::fromLatin1(body + '.' + base64Url(signature));
}

QString MediaServer::token(const QString& room, const QString& identity, std::chrono::seconds lifetime) const {
    return roomToken(apiKey_, apiSecret_, room, identity, lifetime);
}

QString MediaServer::roomToken(const QString& apiKey, const QByteArray& apiSecret, const QString& room,
                               const QString& identity, std::chrono::seconds lifetime) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonObject video{
        {"room", room}, {"roomJoin", true}, {"canPublish", true}, {"canSubscribe", true}, {"canPublishData", true}};
    return signToken({{"iss", apiKey},
                      {"sub", identity},
                      {"name", identity},
                      {"nbf", now - 10},
                      {"exp", now + static_cast<qint64>(lifetime.count())},
                      {"video", video}},
                     apiSecret);
}

// Blocks the caller but keeps dispatching events, so other handlers of the test may run during the
// call. A reply that is not a JSON object comes back as an empty one, so success is judged by
// `status`.
QJsonObject MediaServer::roomService(const QString& method, const QJsonObject& body, const QString& room, int* status) {
    *status = 0;
    if (url_.isEmpty()) return {};
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonObject video{{"room", room}, {"roomAdmin", true}, {"roomCreate", true}};
    // Signed anew for each call and granting administration of the given room, so it works however
    // long the server has been running.
    const QString admin =
        signToken({{"iss", apiKey_}, {"sub", "orvel-test-admin"}, {"exp", now + 600}, {"video", video}}, apiSecret_);
    QUrl address(url_);
    // The administration shares host and port with the WebSocket address; only scheme and path
    // change.
    address.setScheme(QStringLiteral("http"));
    address.setPath(QStringLiteral("/twirp/livekit.RoomService/") + method);
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Authorization", "Bearer " + admin.toLatin1());
    QNetworkAccessManager network;
    QNetworkReply* reply = network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    spinUntil([&] { return reply->isFinished(); }, kCallMs);
    // After a timeout the body is left empty and the status attribute is unset, which `toInt`
    // turns into 0.
    const QByteArray answer = reply->isFinished() ? reply->readAll() : QByteArray();
    *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->abort();
    // The reply is a child of `network`; deleting it here, before that local goes out of scope,
    // detaches it first, so it is not deleted twice.
    delete reply;
    if (*status != 200)
        std::fprintf(stderr, "media server: %s answered %d: %s\n", qPrintable(method), *status, answer.constData());
    return QJsonDocument::fromJson(answer).object();
}

bool MediaServer::deleteRoom(const QString& room) {
    int status = 0;
    roomService(QStringLiteral("DeleteRoom"), {{"room", room}}, room, &status);
    return status == 200;
}

bool MediaServer::removeParticipant(const QString& room, const QString& identity) {
    int status = 0;
    roomService(QStringLiteral("RemoveParticipant"), {{"room", room}, {"identity", identity}}, room, &status);
    return status == 200;
}

bool MediaServer::mutePublishedTrack(const QString& room, const QString& identity, const QString& trackSid,
                                     bool muted) {
    int status = 0;
    roomService(QStringLiteral("MutePublishedTrack"),
                {{"room", room}, {"identity", identity}, {"track_sid", trackSid}, {"muted", muted}}, room, &status);
    return status == 200;
}

// A failed call also gives an empty array, so the result alone does not tell an empty room from an
// error; the reason is only on stderr.
QJsonArray MediaServer::participants(const QString& room) {
    int status = 0;
    return roomService(QStringLiteral("ListParticipants"), {{"room", room}}, room, &status)
        .value(QStringLiteral("participants"))
        .toArray();
}

}  // namespace orvel::test
