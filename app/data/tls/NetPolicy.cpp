/*
 * Turns the mode that netModeFor gives a URL into something that can connect, for HTTP and
 * WebSocket alike. A pinned URL gets a client or connector built on the same TLS configuration; a
 * refused one gets an object that fails when used, so there is no null to check for. Callers
 * therefore learn of a refusal at their first request or connect, not when the client is made. The
 * timer factory is passed on by pointer or reference, so it must outlive what is built here.
 */
#include "data/tls/NetPolicy.h"

#include "data/net/QtHttpClient.h"

namespace orvel::data {

QString noCertificateText(const QString& languageCode) {
    return isEnglish(languageCode) ? QStringLiteral("No Orvel certificate for a secure connection (ADR-0014)")
                                   : QStringLiteral("Нет сертификата Orvel для защищённого соединения (ADR-0014)");
}

QSslConfiguration pinnedTlsConfiguration(const PinConfig& config) {
    // A copy of the process-wide default: the settings below override it for this copy only.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(config.certificates());  // replaces the system roots, loaded on demand otherwise
    tls.setProtocol(QSsl::TlsV1_3OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return tls;
}

std::unique_ptr<HttpClient> pinnedHttpClient(PinConfigPtr config, TimerFactory& timers) {
    QtHttpClient::Options options;
    // Must come before the move on the next line, which leaves config null.
    options.tls = pinnedTlsConfiguration(*config);
    options.guard = std::move(config);
    options.connectTimeoutMs = kConnectTimeoutMs;
    options.timers = &timers;
    return std::make_unique<QtHttpClient>(std::move(options));
}

std::unique_ptr<HttpExchange> RefusingHttpClient::start(HttpRequest request) {
    // Nothing is thrown: the refusal travels in the returned exchange. The language is asked for
    // at each request, so a change of language shows in the next message.
    return failedHttpExchange(HttpError(HttpError::Kind::refused, noCertificateText(language_()), request.url));
}

std::unique_ptr<HttpClient> httpClientForPolicy(const PinConfigPtr& config, const QUrl& url, TimerFactory& timers,
                                                LanguageSource language) {
    switch (netModeFor(url, config)) {
        case NetMode::pinned:
            return pinnedHttpClient(config, timers);
        case NetMode::browser:
        case NetMode::dev: {
            QtHttpClient::Options options;
            options.timers = &timers;
            return std::make_unique<QtHttpClient>(std::move(options));
        }
        case NetMode::refused:
            // Falls through to the refusing client, as would a value outside the enumeration, so
            // the default is to refuse.
            break;
    }
    return std::make_unique<RefusingHttpClient>(std::move(language));
}

HttpClientFactory httpClientFactory(PinConfigPtr config, TimerFactory& timers, LanguageSource language) {
    // Holds config and language by value but timers by reference. The mode is decided anew for
    // each base URL, so one factory can give a pinned client for one and a refusing client for
    // another.
    return [config = std::move(config), &timers, language = std::move(language)](const QUrl& baseUrl) {
        return httpClientForPolicy(config, baseUrl, timers, language);
    };
}

ConnectorPolicy connectorForPolicy(const QUrl& url, const PinConfigPtr& config, TimerFactory& timers,
                                   LanguageSource language) {
    switch (netModeFor(url, config)) {
        case NetMode::pinned: {
            const QSslConfiguration tls = pinnedTlsConfiguration(*config);
            auto connector = [tls, config, &timers, language](
                                 const QUrl& target,
                                 const QStringList& subprotocols) -> std::unique_ptr<WebSocketChannel> {
                // The connector is bound to one policy; a URL it does not pin never gets a socket.
                if (netModeFor(target, config) != NetMode::pinned)
                    throw TlsPolicyError(noCertificateText(language()).toStdString());
                return std::make_unique<QtWebSocketChannel>(target, subprotocols, tls, kConnectTimeoutMs, timers);
            };
            // The flags are plainAllowed, then pinned.
            return {connector, false, true};
        }
        case NetMode::browser:
            return {nullptr, false, false};
        case NetMode::dev:
            return {nullptr, true, false};
        case NetMode::refused:
            break;
    }
    auto refusing = [language](const QUrl&, const QStringList&) -> std::unique_ptr<WebSocketChannel> {
        throw TlsPolicyError(noCertificateText(language()).toStdString());
    };
    return {refusing, false, false};
}

}  // namespace orvel::data
