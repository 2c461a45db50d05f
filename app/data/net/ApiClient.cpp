/*
 * Turns one API call into an HTTP exchange and its answer into JSON, raw bytes or an ApiException.
 * A request passes through build (URL, headers, token, body), then startTimed (start and wait for
 * the head), then readTimedBody, and the status is judged last. The work runs in free coroutines
 * that hold the client's state by shared pointer, so that state outlives an ApiClient destroyed
 * while they are suspended. The public methods only pass their arguments on to these coroutines.
 */
#include "data/net/ApiClient.h"

#include "data/DataLog.h"
#include "data/net/ApiClientImpl.h"
#include "data/net/QtHttpClient.h"
#include "data/tls/NetPolicy.h"

namespace orvel::data {

ApiException ApiClient::Impl::fromResponse(int status, const Json& body) const {
    // The hook runs before the exception exists, so it has already been called when the caller
    // sees the error. Raw requests do not come through here, so a 401 there leaves the hook alone.
    if (status == 401 && onUnauthorized) onUnauthorized();
    return apiExceptionFromBody(status, body, languageCode());
}

namespace api_detail {

ApiException networkFailure() { return ApiException(0, QStringLiteral("network"), api_text::network()); }
ApiException timeoutFailure() { return ApiException(0, QStringLiteral("timeout"), api_text::timeout()); }
ApiException certificateFailure(const QString& languageCode) {
    return ApiException(0, QStringLiteral("certificate"), noCertificateText(languageCode));
}

namespace {

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(-1) == b.port(-1) && a.userInfo().isEmpty();
}

// A CR or LF inside a value would end the header line and let the rest be read as another header.
bool safeHeaderPart(const QByteArray& text) {
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

}  // namespace

QCoro::Task<HttpRequest> build(std::shared_ptr<ApiClient::Impl> self, QByteArray method, QString path,
                               HttpHeaders extraHeaders, std::optional<Json> body, QByteArray accept,
                               std::optional<ApiQuery> query) {
    HttpRequest request;
    request.method = std::move(method);
    // Resolving comes before the token is read, so a path that leaves the origin fails without
    // touching the session.
    request.url = resolveApiUrl(self->baseUrl, path, query);
    setHttpHeader(request.headers, "Accept", accept);
    setHttpHeader(request.headers, "Accept-Language", self->languageCode().toLatin1());
    for (const auto& [name, value] : extraHeaders) setHttpHeader(request.headers, name, value);
    if (self->readAccessToken) {
        // A reader that yields no token is not an error: the request then goes out without an
        // Authorization header.
        if (const std::optional<QString> token = co_await self->readAccessToken())
            setHttpHeader(request.headers, "Authorization", "Bearer " + token->toUtf8());
    }
    if (body) {
        setHttpHeader(request.headers, "Content-Type", "application/json; charset=utf-8");
        // With the `replace` handler, invalid UTF-8 in a string becomes U+FFFD; the default
        // handler would make dump throw. The indent of -1 gives compact output.
        request.body = QByteArray::fromStdString(body->dump(-1, ' ', false, Json::error_handler_t::replace));
    }
    // Runs after the caller's headers and the token are in place, so those are checked too. The
    // failure is a std::invalid_argument, which a handler for ApiException does not catch.
    for (const auto& [name, value] : request.headers) {
        if (name.isEmpty() || !safeHeaderPart(name) || !safeHeaderPart(value))
            throw std::invalid_argument("request header with a line break");
    }
    co_return request;
}

namespace {

// On success the deadline is still running when this returns, and the caller decides whether it
// also covers the body. On failure it is stopped and the cause becomes one ApiException.
QCoro::Task<TimedExchange> startTimed(std::shared_ptr<ApiClient::Impl> self, HttpRequest request,
                                      std::function<void()>* abortHook) {
    if (!self->http) throw networkFailure();
    TimedExchange timed;
    timed.exchange = self->http->start(std::move(request));
    // The flag is shared because the timer callback and the TimedExchange, which is moved to the
    // caller, must both see the same value.
    timed.timedOut = std::make_shared<bool>(false);
    HttpExchange* raw = timed.exchange.get();
    // The raw pointer stays valid when `timed` is moved, since only the owning pointer moves. In
    // TimedExchange the deadline is declared after the exchange and so is destroyed first; keep
    // that order.
    timed.deadline = self->timers->singleShot(self->timeoutMs, [flag = timed.timedOut, raw] {
        *flag = true;
        raw->abort();
    });
    if (abortHook) *abortHook = [raw] { raw->abort(); };
    // The failure is only noted in the handlers, so that the hook is cleared and the deadline
    // stopped in one place before anything is thrown.
    std::optional<HttpError::Kind> failure;
    bool certificate = false;
    try {
        co_await timed.exchange->head();
    } catch (const CertificateError&) {
        failure = HttpError::Kind::network;
        certificate = true;
    } catch (const HttpError& error) {
        failure = error.kind();
    }
    // Cleared on success and on failure, because the hook holds a raw pointer to an exchange it
    // does not own.
    if (abortHook) *abortHook = nullptr;
    if (failure) {
        timed.deadline.reset();
        qCDebug(lcData) << "request failed before the head:" << (*timed.timedOut ? "timeout" : "transport")
                        << static_cast<int>(*failure);
        // An abort by the deadline arrives as an ordinary transport error, so the flag is tested
        // first; otherwise a timeout would be reported as "network".
        if (*timed.timedOut) throw timeoutFailure();
        if (certificate) throw certificateFailure(self->languageCode());
        throw networkFailure();
    }
    co_return timed;
}

}  // namespace

QCoro::Task<std::unique_ptr<HttpExchange>> open(std::shared_ptr<ApiClient::Impl> self, HttpRequest request,
                                                std::function<void()>* abortHook) {
    TimedExchange timed = co_await startTimed(std::move(self), std::move(request), abortHook);
    // From here the body may take longer than the client's timeout. Downloads and event streams
    // need this and guard their reads with idle timers of their own.
    timed.deadline.reset();
    co_return std::move(timed.exchange);
}

QCoro::Task<TimedExchange> openTimed(std::shared_ptr<ApiClient::Impl> self, HttpRequest request) {
    return startTimed(std::move(self), std::move(request), nullptr);
}

// `timed` is held by reference across suspensions, so the caller must keep it alive until the task
// is done.
QCoro::Task<QByteArray> readTimedBody(TimedExchange& timed, qint64 maxBytes) {
    QByteArray out;
    bool tooLarge = false;
    try {
        while (std::optional<QByteArray> chunk = co_await timed.exchange->read()) {
            // Tested before appending, so `out` never exceeds the limit. With a limit of 100 and
            // 90 bytes held, a chunk of 10 is taken and one of 11 is refused.
            if (out.size() + chunk->size() > maxBytes) {
                tooLarge = true;
                timed.exchange->abort();
                break;
            }
            out.append(*chunk);
        }
    } catch (const HttpError&) {
        // After a timeout the error is swallowed here and reported below as "timeout".
        if (!*timed.timedOut) throw networkFailure();
    }
    timed.deadline.reset();
    if (tooLarge) {
        qCWarning(lcData) << "an answer over" << maxBytes << "bytes was refused";
        // The message is the same as for a network failure; only the code "too_large" tells them
        // apart.
        throw ApiException(0, QStringLiteral("too_large"), api_text::network());
    }
    // Also covers a read that ended without an error after the deadline fired, so a partial body
    // is not returned as a whole one.
    if (*timed.timedOut) {
        qCWarning(lcData) << "an answer's body did not end in time";
        throw timeoutFailure();
    }
    co_return out;
}

QCoro::Task<QByteArray> readBody(HttpExchange& exchange) {
    QByteArray out;
    try {
        while (std::optional<QByteArray> chunk = co_await exchange.read()) out.append(*chunk);
    } catch (const HttpError&) {
        throw networkFailure();
    }
    co_return out;
}

}  // namespace api_detail

using namespace api_detail;

QUrl resolveApiUrl(const QUrl& baseUrl, const QString& path, const std::optional<ApiQuery>& query) {
    const QString rest = path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
    QUrl url = baseUrl.resolved(QUrl(rest, QUrl::TolerantMode));
    if (query) {
        QString text;
        for (const auto& [key, value] : *query) {
            if (!text.isEmpty()) text += QLatin1Char('&');
            // Keys and values are encoded separately, so their own "&" and "=" cannot split the
            // query: ("a b", "1&2") becomes "a%20b=1%262".
            text += QString::fromLatin1(QUrl::toPercentEncoding(key)) + QLatin1Char('=') +
                    QString::fromLatin1(QUrl::toPercentEncoding(value));
        }
        // A given but empty list sets a null query, which removes the path's own query together
        // with its "?".
        url.setQuery(text.isEmpty() ? QString() : text, QUrl::StrictMode);
    }
    url.setFragment(QString());
    if (!url.isValid() || !sameOrigin(url, baseUrl)) throw networkFailure();
    return url;
}

ApiClient::ApiClient(Options options) : impl_(std::make_shared<Impl>()) {
    impl_->baseUrl = std::move(options.baseUrl);
    impl_->readAccessToken = std::move(options.readAccessToken);
    impl_->timeoutMs = options.timeoutMs;
    impl_->onUnauthorized = std::move(options.onUnauthorized);
    impl_->http = std::move(options.httpClient);
    impl_->timers = options.timers ? options.timers : &systemTimers();
    impl_->language = std::move(options.language);
}

// Coroutines in flight keep the state alive, so destroying the client does not end them by itself;
// closing the HTTP client does.
ApiClient::~ApiClient() { close(); }

const QUrl& ApiClient::baseUrl() const { return impl_->baseUrl; }
qint64 ApiClient::timeoutMs() const { return impl_->timeoutMs; }

// The destructor calls this again after an explicit close, so HttpClient::close must accept a
// second call.
void ApiClient::close() {
    if (impl_->http) impl_->http->close();
}

ApiException ApiClient::apiExceptionFromResponse(int status, const Json& body) const {
    return impl_->fromResponse(status, body);
}

QCoro::Task<HttpRequest> ApiClient::buildApiRequest(const QByteArray& method, const QString& path,
                                                    HttpHeaders extraHeaders, std::optional<Json> body,
                                                    QByteArray accept, std::optional<ApiQuery> query) {
    return build(impl_, method, path, std::move(extraHeaders), std::move(body), std::move(accept), std::move(query));
}

namespace {

QCoro::Task<Json> sendJson(std::shared_ptr<ApiClient::Impl> self, QByteArray method, QString path,
                           HttpHeaders extraHeaders, std::optional<Json> body, std::optional<ApiQuery> query) {
    HttpRequest request = co_await build(self, std::move(method), std::move(path), std::move(extraHeaders),
                                         std::move(body), "application/json", std::move(query));
    // The deadline starts here, so time spent reading the token in build does not count against
    // it.
    TimedExchange timed = co_await openTimed(self, std::move(request));
    const QByteArray bytes = co_await readTimedBody(timed, kMaxJsonBodyBytes);
    // Decoded before the status is judged, because error details are in the body as well. An empty
    // 204 answer returns {}, and an empty 404 answer raises "http_404".
    Json decoded = decodeApiBody(bytes);
    if (isSuccess(timed.exchange->status())) co_return decoded;
    throw self->fromResponse(timed.exchange->status(), decoded);
}

QCoro::Task<RawApiResponse> sendRaw(std::shared_ptr<ApiClient::Impl> self, QByteArray method, QString path,
                                    QByteArray body, QByteArray contentType, HttpHeaders extraHeaders) {
    HttpRequest request = co_await build(self, std::move(method), std::move(path), std::move(extraHeaders),
                                         std::nullopt, "application/json", std::nullopt);
    // Set after build, which was given no JSON body and therefore added neither a body nor a
    // Content-Type.
    setHttpHeader(request.headers, "Content-Type", contentType);
    request.body = std::move(body);
    TimedExchange timed = co_await openTimed(self, std::move(request));
    RawApiResponse response;
    response.body = co_await readTimedBody(timed, kMaxRawBodyBytes);
    response.status = timed.exchange->status();
    response.contentType = timed.exchange->header("Content-Type");
    co_return response;
}

}  // namespace

QCoro::Task<Json> ApiClient::sendApiRequest(const QByteArray& method, const QString& path, HttpHeaders extraHeaders,
                                            std::optional<Json> body, std::optional<ApiQuery> query) {
    return sendJson(impl_, method, path, std::move(extraHeaders), std::move(body), std::move(query));
}

QCoro::Task<Json> ApiClient::apiGet(const QString& path, HttpHeaders extraHeaders, std::optional<ApiQuery> query) {
    return sendJson(impl_, "GET", path, std::move(extraHeaders), std::nullopt, std::move(query));
}

QCoro::Task<Json> ApiClient::apiPost(const QString& path, std::optional<Json> body, HttpHeaders extraHeaders) {
    return sendJson(impl_, "POST", path, std::move(extraHeaders), std::move(body), std::nullopt);
}

QCoro::Task<Json> ApiClient::apiPut(const QString& path, Json body) {
    return sendJson(impl_, "PUT", path, {}, std::move(body), std::nullopt);
}

QCoro::Task<Json> ApiClient::apiSend(const QByteArray& method, const QString& path, std::optional<Json> body) {
    return sendJson(impl_, method, path, {}, std::move(body), std::nullopt);
}

QCoro::Task<RawApiResponse> ApiClient::sendRawRequest(const QByteArray& method, const QString& path, QByteArray body,
                                                      QByteArray contentType, HttpHeaders extraHeaders) {
    return sendRaw(impl_, method, path, std::move(body), std::move(contentType), std::move(extraHeaders));
}

}  // namespace orvel::data
