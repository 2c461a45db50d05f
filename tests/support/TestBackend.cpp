#include "support/TestBackend.h"

namespace orvel::test {
namespace {

QSslConfiguration serverTls(const TestBackend::Options& options) {
    const TestCertificates& certs = TestCertificates::shared();
    const TestLeaf& leaf = options.leaf == TestBackend::Leaf::otherRoot   ? certs.otherRootLeaf
                           : options.leaf == TestBackend::Leaf::wrongName ? certs.wrongNameLeaf
                                                                          : certs.leaf;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(leaf.certificate);
    tls.setPrivateKey(leaf.key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    tls.setProtocol(options.tls12Only ? QSsl::TlsV1_2 : QSsl::TlsV1_2OrLater);
    tls.setAllowedNextProtocols({QSslConfiguration::NextProtocolHttp1_1});
    return tls;
}

}  // namespace

TestBackend::TestBackend() : TestBackend(Options{}) {}

TestBackend::TestBackend(Options options, QObject* parent)
    : QObject(parent),
      http_(new TestHttpsServer(serverTls(options), this)),
      wss_(new TestWssServer(serverTls(options), this)) {}

QUrl TestBackend::httpsOrigin() const { return QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(http_->port())); }

QUrl TestBackend::realtimeUrl() const { return QUrl(QStringLiteral("wss://127.0.0.1:%1/tvk/v1").arg(wss_->port())); }

void TestBackend::enableRelay() {
    wss_->setRelay(true);
    http_->route("GET", "/id/v1/keys/*", [this](const RecordedRequest& request) {
        const QString user = QUrl::fromPercentEncoding(request.path.mid(QByteArrayLiteral("/id/v1/keys/").size()));
        TestJson devices = TestJson::array();
        for (const QString& device : wss_->devicesOf(user)) devices.push_back({{"device_id", device.toStdString()}});
        return TestResponse::json(200, {{"devices", devices}});
    });
}

}  // namespace orvel::test
