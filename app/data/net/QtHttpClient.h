#pragma once

#include <QSslConfiguration>
#include <memory>
#include <optional>

#include "core/async/Clock.h"
#include "data/net/HttpClient.h"
#include "data/tls/PinConfig.h"

class QNetworkAccessManager;

namespace orvel::data {

// The server's certificate does not chain to a trusted (pinned) root, or does not name the host.
class CertificateError : public HttpError {
public:
    CertificateError(const QString& message, QUrl url) : HttpError(Kind::network, message, std::move(url)) {}
};

// An HTTP client over QNetworkAccessManager. Redirects are never followed (a 3xx answer is returned
// as it is); a connection that is not established within `connectTimeoutMs` fails.
class QtHttpClient final : public HttpClient {
public:
    struct Options {
        std::optional<QSslConfiguration> tls;  // none: the platform's defaults
        PinConfigPtr guard;                    // set: every request URL must be pinned by it
        qint64 connectTimeoutMs = 15000;
        TimerFactory* timers = &systemTimers();
    };

    explicit QtHttpClient(Options options);
    ~QtHttpClient() override;

    std::unique_ptr<HttpExchange> start(HttpRequest request) override;
    void close() override;

private:
    Options options_;
    std::shared_ptr<QNetworkAccessManager> manager_;
    bool closed_ = false;
};

}  // namespace orvel::data
