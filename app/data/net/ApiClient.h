#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "core/async/Clock.h"
#include "data/net/ApiBody.h"
#include "data/net/HttpClient.h"
#include "data/net/Language.h"

namespace orvel::data {

class ApiEventStream;

using ApiQuery = QList<std::pair<QString, QString>>;

// The answer of a raw request; the caller checks the status.
struct RawApiResponse {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// Cancels a running download from outside.
class ApiCancel {
public:
    void cancel();
    bool isCancelled() const { return cancelled_; }

private:
    friend class ApiDownload;
    bool cancelled_ = false;
    std::function<void()> abortCurrent_;
};

struct ApiDownloadOptions {
    // The declared size of the whole file: more bytes fail at once, and a 416 answer to a buffer of
    // exactly this size means the file is already complete.
    std::optional<qint64> expectedSize;
    std::function<void(qint64 received, std::optional<qint64> total)> onProgress;
    std::shared_ptr<ApiCancel> cancel;
    // A connection that delivers nothing for this long fails with "timeout".
    qint64 idleTimeoutMs = 60000;
};

// The one JSON HTTP client of all REST services. Requests are resolved under `baseUrl` and never leave
// its origin; the bearer token goes only there. A 401 answer calls `onUnauthorized` (not awaited) and
// raises; nothing is repeated. Requests in flight fail with "network" once the client is closed.
class ApiClient {
public:
    using TokenReader = std::function<QCoro::Task<std::optional<QString>>()>;

    struct Options {
        QUrl baseUrl;
        TokenReader readAccessToken;
        qint64 timeoutMs = 15000;  // limit on receiving the response head
        std::function<void()> onUnauthorized;
        std::unique_ptr<HttpClient> httpClient;
        TimerFactory* timers = &systemTimers();
        LanguageSource language = russianLanguage();
    };

    explicit ApiClient(Options options);
    ~ApiClient();
    ApiClient(const ApiClient&) = delete;
    ApiClient& operator=(const ApiClient&) = delete;

    const QUrl& baseUrl() const;
    qint64 timeoutMs() const;

    QCoro::Task<Json> apiGet(const QString& path, HttpHeaders extraHeaders = {}, std::optional<ApiQuery> query = {});
    QCoro::Task<Json> apiPost(const QString& path, std::optional<Json> body = {}, HttpHeaders extraHeaders = {});
    QCoro::Task<Json> apiPut(const QString& path, Json body);
    QCoro::Task<Json> apiSend(const QByteArray& method, const QString& path, std::optional<Json> body = {});
    QCoro::Task<Json> sendApiRequest(const QByteArray& method, const QString& path, HttpHeaders extraHeaders = {},
                                     std::optional<Json> body = {}, std::optional<ApiQuery> query = {});
    QCoro::Task<HttpRequest> buildApiRequest(const QByteArray& method, const QString& path,
                                             HttpHeaders extraHeaders = {}, std::optional<Json> body = {},
                                             QByteArray accept = "application/json",
                                             std::optional<ApiQuery> query = {});

    // A request with a byte body; transport failures map as for JSON requests, the status does not.
    QCoro::Task<RawApiResponse> sendRawRequest(const QByteArray& method, const QString& path, QByteArray body,
                                               QByteArray contentType, HttpHeaders extraHeaders = {});
    // Downloads into `buffer`, resuming after the bytes it already holds ("Range: bytes=<n>-"): 206
    // appends (only when it starts at n), any other 2xx restarts. Partial bytes stay in the buffer.
    QCoro::Task<> downloadRanged(const QString& path, std::shared_ptr<QByteArray> buffer,
                                 ApiDownloadOptions options = {});
    // POST whose answer is read as a server-sent event stream.
    QCoro::Task<std::unique_ptr<ApiEventStream>> postEventStream(const QString& path, std::optional<Json> body = {},
                                                                 HttpHeaders extraHeaders = {});

    // Maps a non-2xx answer; a 401 first calls `onUnauthorized` without waiting for it.
    ApiException apiExceptionFromResponse(int status, const Json& body) const;

    void close();

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

// The URL of `path` under `baseUrl` (one leading "/" dropped); given query parameters replace the
// path's own query. Throws ApiException "network" when the result leaves the base URL's origin.
QUrl resolveApiUrl(const QUrl& baseUrl, const QString& path, const std::optional<ApiQuery>& query);

}  // namespace orvel::data
