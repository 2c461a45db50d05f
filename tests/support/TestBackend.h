#pragma once

#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "support/TestBackendCerts.h"
#include "support/TestBackendHttp.h"
#include "support/TestBackendWss.h"

class QSslServer;
class QSslSocket;

namespace orvel::test {

// The in-process backend every networked test talks to: HTTPS and WSS on 127.0.0.1 over real TLS,
// with certificates made at start. Its TLS face is chosen per instance, so one test can hold a good
// server next to a faulty one.
class TestBackend : public QObject {
    Q_OBJECT
public:
    enum class Leaf { trusted, otherRoot, wrongName };
    struct Options {
        Leaf leaf = Leaf::trusted;
        bool tls12Only = false;  // a listener that offers nothing newer than TLS 1.2
    };

    TestBackend();
    explicit TestBackend(Options options, QObject* parent = nullptr);
    // Serves a leaf of the caller's own (under a root kept in files).
    explicit TestBackend(const TestLeaf& leaf, QObject* parent = nullptr);

    TestHttpsServer& http() { return *http_; }
    TestWssServer& wss() { return *wss_; }

    QString host() const { return QStringLiteral("127.0.0.1"); }
    // "https://127.0.0.1:<port>/"
    QUrl httpsOrigin() const;
    // "wss://127.0.0.1:<port>/tvk/v1"
    QUrl realtimeUrl() const;
    // The root a test pins to reach this backend, and one that does not.
    static QString rootPem() { return TestCertificates::shared().rootPem; }
    static QString otherRootPem() { return TestCertificates::shared().otherRootPem; }

    // Relay mode on the WSS half, with the identity service's device lookup
    // (GET /id/v1/keys/<user id> → {"devices": [{"device_id": ...}]}) served from its directory.
    void enableRelay();

    // Also serves both halves on one port of 127.0.0.1, as a real server does: a request asking for a
    // WebSocket upgrade goes to the WSS half, every other to the HTTPS half. False when the port is taken.
    bool listenOnOnePort(quint16 port);

signals:
    // The opening request of a WebSocket that came through the shared port.
    void upgradeRequested(const RecordedRequest& head);

private:
    void dispatch(QSslSocket* socket);

    TestHttpsServer* http_;
    TestWssServer* wss_;
    QSslConfiguration tls_;
    QSslServer* front_ = nullptr;
};

}  // namespace orvel::test
