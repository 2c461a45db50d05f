#pragma once

// Internal to the REST client: its shared state and the steps its request forms share.

#include "data/net/ApiClient.h"

namespace orvel::data {

struct ApiClient::Impl {
    QUrl baseUrl;
    TokenReader readAccessToken;
    qint64 timeoutMs = 15000;
    std::function<void()> onUnauthorized;
    std::unique_ptr<HttpClient> http;
    TimerFactory* timers = nullptr;
    LanguageSource language;

    QString languageCode() const { return language ? language() : QStringLiteral("ru"); }
    ApiException fromResponse(int status, const Json& body) const;
};

namespace api_detail {

ApiException networkFailure();
ApiException timeoutFailure();
// The server's certificate is not one of ours: code "certificate", the no-certificate text as message.
ApiException certificateFailure(const QString& languageCode);

QCoro::Task<HttpRequest> build(std::shared_ptr<ApiClient::Impl> self, QByteArray method, QString path,
                               HttpHeaders extraHeaders, std::optional<Json> body, QByteArray accept,
                               std::optional<ApiQuery> query);

// Starts the request and waits at most the client's timeout for the head. `abortHook`, when given, is
// set to a function that aborts the exchange (cleared again before returning).
QCoro::Task<std::unique_ptr<HttpExchange>> open(std::shared_ptr<ApiClient::Impl> self, HttpRequest request,
                                                std::function<void()>* abortHook = nullptr);

// Reads the rest of the body; a cut body fails with "network".
QCoro::Task<QByteArray> readBody(HttpExchange& exchange);

// The most a JSON answer and a raw answer may hold.
inline constexpr qint64 kMaxJsonBodyBytes = 4 * 1024 * 1024;
inline constexpr qint64 kMaxRawBodyBytes = 16 * 1024 * 1024;

// An exchange whose one deadline (the client's timeout from the start) covers the head and the body.
struct TimedExchange {
    std::unique_ptr<HttpExchange> exchange;
    std::unique_ptr<TimerHandle> deadline;
    std::shared_ptr<bool> timedOut;
};
QCoro::Task<TimedExchange> openTimed(std::shared_ptr<ApiClient::Impl> self, HttpRequest request);
// Reads the body within the exchange's deadline and at most `maxBytes`: a longer body fails with
// "too_large", the deadline with "timeout", a cut body with "network".
QCoro::Task<QByteArray> readTimedBody(TimedExchange& timed, qint64 maxBytes);

inline bool isSuccess(int status) { return status >= 200 && status < 300; }

}  // namespace api_detail
}  // namespace orvel::data
