/*
 * Accepts TLS connections and pairs each with a plain TCP socket to the inner server, copying
 * bytes both ways without looking at them. The work is driven by socket signals, so it needs a
 * running event loop.
 */
#include "support/TlsFront.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

namespace orvel::test {

TlsFront::TlsFront(const TestLeaf& leaf, const QUrl& inner) : inner_(inner) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(leaf.certificate);
    tls.setPrivateKey(leaf.key);
    server_.setSslConfiguration(tls);
    // For a QSslServer this signal comes after the TLS handshake, so accept gets sockets that are
    // ready for data.
    QObject::connect(&server_, &QSslServer::pendingConnectionAvailable, &server_, [this] { accept(); });
}

// Port 0 lets the system choose, so wssUrl has a usable port only after this succeeds.
bool TlsFront::listen() { return server_.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0); }

QString TlsFront::wssUrl() const { return QStringLiteral("wss://127.0.0.1:%1").arg(server_.serverPort()); }

void TlsFront::accept() {
    while (QTcpSocket* plain = server_.nextPendingConnection()) {
        // The client socket owns the inner one, so deleting plain frees both.
        auto* inner = new QTcpSocket(plain);
        const auto forward = [plain, inner] {
            // Bytes that arrive before the inner connection is up stay in plain's buffer; the
            // connected signal runs forward again and sends them.
            if (inner->state() == QAbstractSocket::ConnectedState) inner->write(plain->readAll());
        };
        QObject::connect(plain, &QTcpSocket::readyRead, inner, forward);
        QObject::connect(inner, &QTcpSocket::connected, inner, forward);
        QObject::connect(inner, &QTcpSocket::readyRead, plain, [plain, inner] { plain->write(inner->readAll()); });
        QObject::connect(inner, &QTcpSocket::errorOccurred, plain, [plain] { plain->abort(); });
        QObject::connect(inner, &QTcpSocket::disconnected, plain, [plain] { plain->disconnectFromHost(); });
        QObject::connect(plain, &QTcpSocket::disconnected, plain, [plain, inner] {
            inner->abort();
            plain->deleteLater();
        });
        inner->connectToHost(inner_.host(), quint16(inner_.port()));
    }
}

}  // namespace orvel::test
