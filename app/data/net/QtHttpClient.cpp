/*
 * Runs HTTP requests over QNetworkAccessManager and turns reply signals into awaitable head() and
 * read() calls. Signal handlers record state in flags and call wake_.notify(); the waiting
 * coroutine then checks those flags again in its loop. start() refuses a closed client or a URL
 * outside the guard before any traffic, otherwise it hands the reply to an exchange. Each exchange
 * shares the manager, which therefore outlives the client while an exchange remains.
 */
#include "data/net/QtHttpClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSslError>

#include "data/net/Wakeup.h"

namespace orvel::data {
namespace {

constexpr qint64 kReadBufferBytes = 1 << 20;

// Network-layer failures (connection, TLS, cut body); status-derived reply errors are not failures.
bool isTransportError(QNetworkReply::NetworkError error) {
    // Relies on the numeric order of Qt's enum, where connection errors come before proxy and
    // content errors. A 404 gives ContentNotFoundError, which falls outside the range, so its body
    // can still be read.
    return error != QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError;
}

class QtHttpExchange final : public HttpExchange {
public:
    QtHttpExchange(std::shared_ptr<QNetworkAccessManager> manager, QNetworkReply* reply, QUrl url,
                   qint64 connectTimeoutMs, TimerFactory& timers)
        : manager_(std::move(manager)), reply_(reply), url_(std::move(url)), guard_(std::make_unique<QObject>()) {
        QObject* g = guard_.get();
        QObject::connect(reply, &QNetworkReply::metaDataChanged, g, [this] { onHead(); });
        QObject::connect(reply, &QNetworkReply::readyRead, g, [this] { wake_.notify(); });
        // Signs that the connection works stop the connect timer: a finished TLS handshake, a sent
        // request or uploaded bytes. The timer therefore limits connecting, not the wait for an
        // answer.
        QObject::connect(reply, &QNetworkReply::encrypted, g, [this] { connected(); });
        QObject::connect(reply, &QNetworkReply::requestSent, g, [this] { connected(); });
        QObject::connect(reply, &QNetworkReply::uploadProgress, g, [this](qint64 sent, qint64) {
            if (sent > 0) connected();
        });
        QObject::connect(reply, &QNetworkReply::finished, g, [this] { onFinished(); });
        QObject::connect(reply, &QNetworkReply::sslErrors, g,
                         [this](const QList<QSslError>&) { certificateRefused_ = true; });
        QObject::connect(reply, &QObject::destroyed, g, [this] {
            gone_ = true;
            wake_.notify();
        });
        connectTimer_ = timers.singleShot(connectTimeoutMs, [this] {
            // Set before abort(), which can emit finished() before it returns, so that the failure
            // is reported as a timeout.
            connectTimedOut_ = true;
            if (reply_) reply_->abort();
        });
    }

    ~QtHttpExchange() override {
        // The abort() below can emit finished(), which must not reach an object being destroyed.
        guard_.reset();  // drops every connection into this object first
        connectTimer_.reset();
        if (reply_) {
            reply_->abort();
            reply_->deleteLater();
        }
    }

    QCoro::Task<> head() override {
        while (!headReady_) {
            if (gone_) throw HttpError(HttpError::Kind::closed, QStringLiteral("client closed"), url_);
            if (finished_) throwFailure();
            co_await wake_.wait();
        }
    }

    int status() const override { return status_; }

    QByteArray header(const QByteArray& name) const override { return reply_ ? reply_->rawHeader(name) : QByteArray(); }

    QCoro::Task<std::optional<QByteArray>> read() override {
        while (true) {
            // Once the reply is destroyed reply_ is null, so this check has to come before its use
            // below.
            if (gone_) throw HttpError(HttpError::Kind::closed, QStringLiteral("client closed"), url_);
            // Buffered bytes go out before the end or an error is reported: a body cut with 500
            // bytes waiting gives those first and throws on the next read().
            if (reply_->bytesAvailable() > 0) co_return reply_->readAll();
            if (finished_) {
                if (aborted_ || isTransportError(error_)) throwFailure();
                co_return std::nullopt;
            }
            co_await wake_.wait();
        }
    }

    void abort() override {
        aborted_ = true;
        if (reply_) reply_->abort();
        wake_.notify();
    }

private:
    void connected() { connectTimer_.reset(); }

    void onHead() {
        const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // metaDataChanged can arrive more than once; the first valid status wins.
        if (!status.isValid() || headReady_) return;
        connected();
        status_ = status.toInt();
        headReady_ = true;
        wake_.notify();
    }

    void onFinished() {
        connected();
        // Copied here so that throwFailure() does not need the reply, which may be gone by then.
        error_ = reply_->error();
        errorText_ = reply_->errorString();
        finished_ = true;
        // Last chance to pick up a status if the reply ended before onHead() saw one.
        if (!headReady_ && !isTransportError(error_) && !aborted_) onHead();
        wake_.notify();
    }

    [[noreturn]] void throwFailure() const {
        // The order matters: an abort by the caller or the timer also leaves Qt's own error text,
        // so the more specific causes are tested first.
        if (aborted_) throw HttpError(HttpError::Kind::aborted, QStringLiteral("aborted"), url_);
        if (connectTimedOut_) throw HttpError(HttpError::Kind::network, QStringLiteral("connection timed out"), url_);
        if (certificateRefused_) throw CertificateError(errorText_, url_);
        throw HttpError(HttpError::Kind::network, errorText_, url_);
    }

    std::shared_ptr<QNetworkAccessManager> manager_;
    QPointer<QNetworkReply> reply_;
    QUrl url_;
    std::unique_ptr<QObject> guard_;
    Wakeup wake_;
    std::unique_ptr<TimerHandle> connectTimer_;
    int status_ = 0;
    bool headReady_ = false;
    bool finished_ = false;
    bool aborted_ = false;
    bool gone_ = false;
    bool connectTimedOut_ = false;
    bool certificateRefused_ = false;
    QNetworkReply::NetworkError error_ = QNetworkReply::NoError;
    QString errorText_;
};

}  // namespace

QtHttpClient::QtHttpClient(Options options)
    : options_(std::move(options)), manager_(std::make_shared<QNetworkAccessManager>()) {
    manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QtHttpClient::~QtHttpClient() { close(); }

std::unique_ptr<HttpExchange> QtHttpClient::start(HttpRequest request) {
    if (closed_)
        return failedHttpExchange(HttpError(HttpError::Kind::closed, QStringLiteral("client closed"), request.url));
    // Without a guard this check is skipped. Redirects are manual, so Qt does not follow one to a
    // host that was not checked here.
    if (options_.guard && netModeFor(request.url, options_.guard) != NetMode::pinned)
        return failedHttpExchange(
            HttpError(HttpError::Kind::refused, QStringLiteral("URL outside the pinned hosts"), request.url));

    QNetworkRequest req(request.url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (options_.tls) req.setSslConfiguration(*options_.tls);
    for (const auto& [name, value] : request.headers) req.setRawHeader(name, value);
    QNetworkReply* reply = request.body ? manager_->sendCustomRequest(req, request.method, *request.body)
                                        : manager_->sendCustomRequest(req, request.method);
    // The body waits in the socket, not in the reply, until the reader takes it: a large download
    // is held once, by whoever reads it.
    reply->setReadBufferSize(kReadBufferBytes);
    return std::make_unique<QtHttpExchange>(manager_, reply, request.url, options_.connectTimeoutMs, *options_.timers);
}

void QtHttpClient::close() {
    // Set first, so a request started in reaction to an abort is refused. close() can run twice,
    // since the destructor calls it again.
    closed_ = true;
    for (QNetworkReply* reply : manager_->findChildren<QNetworkReply*>()) reply->abort();
    manager_->clearConnectionCache();
}

}  // namespace orvel::data
