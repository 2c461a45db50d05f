#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "support/TestBackendCerts.h"
#include "support/TestBackendHttp.h"
#include "support/TestBackendWss.h"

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

private:
    TestHttpsServer* http_;
    TestWssServer* wss_;
};

}  // namespace orvel::test
