/*
 * Runs an HTTPS and a WSS server on loopback, both presenting the one chosen leaf, and can put a
 * shared listener in front of them. A connection to the shared port is only peeked at until its
 * request head is complete. Its Upgrade header then decides which half adopts the socket, and the
 * chosen half still finds the request unread from its first byte. The servers and the shared
 * listener are children of the backend and end with it.
 */
#include "support/TestBackend.h"

#include <QSslServer>
#include <QSslSocket>

namespace orvel::test {
namespace {

constexpr qsizetype kMaxOpeningHead = 64 * 1024;

const TestLeaf& leafOf(const TestBackend::Options& options) {
    const TestCertificates& certs = TestCertificates::shared();
    return options.leaf == TestBackend::Leaf::otherRoot   ? certs.otherRootLeaf
           : options.leaf == TestBackend::Leaf::wrongName ? certs.wrongNameLeaf
                                                          : certs.leaf;
}

QSslConfiguration serverTls(const TestLeaf& leaf, bool tls12Only) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(leaf.certificate);
    tls.setPrivateKey(leaf.key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    tls.setProtocol(tls12Only ? QSsl::TlsV1_2 : QSsl::TlsV1_2OrLater);
    // ALPN names HTTP/1.1 alone, the version the HTTPS half writes, so a client that also offers
    // HTTP/2 cannot settle on it.
    tls.setAllowedNextProtocols({QSslConfiguration::NextProtocolHttp1_1});
    return tls;
}

}  // namespace

TestBackend::TestBackend() : TestBackend(Options{}) {}

TestBackend::TestBackend(Options options, QObject* parent)
    : QObject(parent),
      http_(new TestHttpsServer(serverTls(leafOf(options), options.tls12Only), this)),
      wss_(new TestWssServer(serverTls(leafOf(options), options.tls12Only), this)),
      tls_(serverTls(leafOf(options), options.tls12Only)) {}

TestBackend::TestBackend(const TestLeaf& leaf, QObject* parent)
    : QObject(parent),
      http_(new TestHttpsServer(serverTls(leaf, false), this)),
      wss_(new TestWssServer(serverTls(leaf, false), this)),
      tls_(serverTls(leaf, false)) {}

bool TestBackend::listenOnOnePort(quint16 port) {
    // One shared port per backend: once front_ is set, a further call returns false without
    // listening.
    if (front_) return false;
    front_ = new QSslServer(this);
    front_->setSslConfiguration(tls_);
    connect(front_, &QSslServer::pendingConnectionAvailable, this, [this] {
        while (auto* socket = qobject_cast<QSslSocket*>(front_->nextPendingConnection())) dispatch(socket);
    });
    return front_->listen(QHostAddress::LocalHost, port);
}

// Waits for the whole opening request, reads it without taking it and hands the connection over.
void TestBackend::dispatch(QSslSocket* socket) {
    // connect() copies the lambda before it returns the handle, so the handle lives in shared
    // storage that the copy can read later.
    auto handed = std::make_shared<QMetaObject::Connection>();
    auto look = [this, socket, handed] {
        const QByteArray seen = socket->peek(kMaxOpeningHead);
        const qsizetype end = seen.indexOf("\r\n\r\n");
        if (end < 0) {
            // A full peek window without a blank line can never show one, so waiting longer would
            // hang the connection.
            if (seen.size() >= kMaxOpeningHead) socket->abort();
            return;
        }
        // Stops looking before the handover; otherwise later data for the adopting half would be
        // dispatched a second time.
        QObject::disconnect(*handed);
        const RecordedRequest head = TestHttpsServer::parseHead(seen.left(end));
        if (head.header("upgrade").toLower() == "websocket") {
            emit upgradeRequested(head);
            wss_->adopt(socket);
        } else {
            http_->adopt(socket);
        }
    };
    *handed = connect(socket, &QSslSocket::readyRead, this, look);
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    // The head may have arrived before readyRead was connected, and no new signal need follow for
    // it.
    look();
}

QUrl TestBackend::httpsOrigin() const { return QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(http_->port())); }

QUrl TestBackend::realtimeUrl() const { return QUrl(QStringLiteral("wss://127.0.0.1:%1/tvk/v1").arg(wss_->port())); }

void TestBackend::enableRelay() {
    wss_->setRelay(true);
    http_->route("GET", "/id/v1/keys/*", [this](const RecordedRequest& request) {
        // The recorded path is still percent-encoded: "/id/v1/keys/a%40b" looks up the user "a@b".
        const QString user = QUrl::fromPercentEncoding(request.path.mid(QByteArrayLiteral("/id/v1/keys/").size()));
        TestJson devices = TestJson::array();
        for (const QString& device : wss_->devicesOf(user)) devices.push_back({{"device_id", device.toStdString()}});
        return TestResponse::json(200, {{"devices", devices}});
    });
}

}  // namespace orvel::test
