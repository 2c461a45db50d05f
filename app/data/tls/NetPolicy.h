#pragma once

#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <memory>
#include <stdexcept>

#include "core/async/Clock.h"
#include "data/net/HttpClient.h"
#include "data/net/Language.h"
#include "data/tls/PinConfig.h"
#include "data/tls/WebSocketChannel.h"

namespace orvel::data {

inline constexpr qint64 kConnectTimeoutMs = 15000;

// Raised by the refusing connector: the URL is not admitted by the TLS policy.
class TlsPolicyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    QString text() const { return QString::fromUtf8(what()); }
};

// "Нет сертификата Orvel для защищённого соединения (ADR-0014)" or its English form.
QString noCertificateText(const QString& languageCode);

// A TLS context that trusts only the PinConfig's roots, needs TLS 1.3 or later and verifies the peer.
QSslConfiguration pinnedTlsConfiguration(const PinConfig& config);

// A new HTTP client over the pinned context (15 s connection limit, no redirects). It also refuses any
// request whose URL the PinConfig does not pin.
std::unique_ptr<HttpClient> pinnedHttpClient(PinConfigPtr config, TimerFactory& timers = systemTimers());

// An HTTP client that fails every request at once with the no-certificate text, before any traffic.
class RefusingHttpClient final : public HttpClient {
public:
    explicit RefusingHttpClient(LanguageSource language = russianLanguage()) : language_(std::move(language)) {}
    std::unique_ptr<HttpExchange> start(HttpRequest request) override;
    void close() override {}

private:
    LanguageSource language_;
};

// The HTTP client for one URL as the policy decides: pinned, or refusing.
std::unique_ptr<HttpClient> httpClientForPolicy(const PinConfigPtr& config, const QUrl& url,
                                                TimerFactory& timers = systemTimers(),
                                                LanguageSource language = russianLanguage());

// The HTTP client factory with a PinConfig bound in; the REST clients call it once per base URL.
HttpClientFactory httpClientFactory(PinConfigPtr config, TimerFactory& timers = systemTimers(),
                                    LanguageSource language = russianLanguage());

// The WebSocket connector of a URL: `connector` absent means the platform's plain connect.
struct ConnectorPolicy {
    WebSocketConnector connector;
    bool plainAllowed = false;
    bool pinned = false;
};

// pinned: a connector over the pinned context (15 s connection limit); refused: a connector that throws
// TlsPolicyError synchronously.
ConnectorPolicy connectorForPolicy(const QUrl& url, const PinConfigPtr& config, TimerFactory& timers = systemTimers(),
                                   LanguageSource language = russianLanguage());

}  // namespace orvel::data
