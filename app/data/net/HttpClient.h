#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace orvel::data {

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// Replaces (case-insensitively) or appends one header.
void setHttpHeader(HttpHeaders& headers, const QByteArray& name, const QByteArray& value);
QByteArray httpHeader(const HttpHeaders& headers, const QByteArray& name);

// One request, not yet sent.
struct HttpRequest {
    QByteArray method;
    QUrl url;
    HttpHeaders headers;
    std::optional<QByteArray> body;

    QByteArray header(const QByteArray& name) const { return httpHeader(headers, name); }
};

// A failure of the HTTP client: no connection, a refused URL, a cut body, an abort or a closed client.
class HttpError : public std::runtime_error {
public:
    enum class Kind { network, refused, aborted, closed };
    HttpError(Kind kind, const QString& message, QUrl url)
        : std::runtime_error(message.toStdString()), kind_(kind), url_(std::move(url)) {}
    Kind kind() const { return kind_; }
    const QUrl& url() const { return url_; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    Kind kind_;
    QUrl url_;
};

// One request in flight. Wait for the head, then read the body piece by piece.
class HttpExchange {
public:
    virtual ~HttpExchange() = default;
    // Completes when the response head has arrived; throws HttpError.
    virtual QCoro::Task<> head() = 0;
    virtual int status() const = 0;
    virtual QByteArray header(const QByteArray& name) const = 0;
    // The next bytes of the body, or none at its end; throws HttpError when the body is cut.
    virtual QCoro::Task<std::optional<QByteArray>> read() = 0;
    // Stops the exchange; a pending or later head() or read() fails with Kind::aborted.
    virtual void abort() = 0;
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual std::unique_ptr<HttpExchange> start(HttpRequest request) = 0;
    // Stops every exchange in flight; later requests fail with Kind::closed.
    virtual void close() = 0;
};

// Gives the HTTP client for a base URL (the TLS policy decides which).
using HttpClientFactory = std::function<std::unique_ptr<HttpClient>(const QUrl& baseUrl)>;

// An exchange that fails at once, before any traffic.
std::unique_ptr<HttpExchange> failedHttpExchange(HttpError error);

}  // namespace orvel::data
