#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

class QSslServer;
class QSslSocket;

namespace orvel::test {

using TestJson = nlohmann::ordered_json;
using TestHeaders = QList<std::pair<QByteArray, QByteArray>>;

// A string field of a JSON object, or empty when it is missing or not a string.
inline QString jsonText(const TestJson& object, const char* key) {
    if (!object.is_object()) return {};
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// One request as the backend received it.
struct RecordedRequest {
    QByteArray method;
    QByteArray path;                        // as sent, still percent-encoded, without the query
    QByteArray query;                       // as sent, without "?"
    QHash<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
    int connection = 0;  // which TCP connection carried it (counting from 1)

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    bool hasHeader(const QByteArray& name) const { return headers.contains(name.toLower()); }
    bool hasBearer() const { return header("authorization").startsWith("Bearer "); }
    TestJson json() const;  // the body as JSON (discarded when it is not)
};

// What a route answers, and how it is delivered.
struct TestResponse {
    int status = 200;
    TestHeaders headers;
    QByteArray body;
    int headDelayMs = 0;               // real delay before the head
    bool holdHead = false;             // the head waits for releaseHeld()
    int chunkSize = 0;                 // > 0: the body goes out in pieces of this size
    int chunkDelayMs = 0;              // real delay between pieces
    bool holdAfterFirstChunk = false;  // the rest of the body waits for releaseHeld()
    qint64 cutAfter = -1;              // >= 0: the connection closes after this many body bytes
    bool withoutLength = false;        // no Content-Length: the body ends when the connection closes

    // {"error": {"code": code, "message": code}}, as the services answer a refused request.
    static TestResponse apiError(int status, const QString& code) {
        return json(status, {{"error", {{"code", code.toStdString()}, {"message", code.toStdString()}}}});
    }
    static TestResponse json(int status, const TestJson& body);
    static TestResponse text(int status, QByteArray body, QByteArray contentType = "text/plain; charset=utf-8");
    // A file that honours "Range: bytes=<n>-": 206 from n, 416 beyond its end, 200 without a range.
    // `shiftStart` makes a faulty server that answers from another offset than asked.
    static TestResponse rangedFile(const RecordedRequest& request, const QByteArray& data, qint64 shiftStart = 0);
};

using RouteHandler = std::function<TestResponse(const RecordedRequest&)>;

// The HTTPS half of the test backend: an HTTP/1.1 responder (keep-alive, one request at a time per
// connection) on 127.0.0.1 that answers scripted routes and records every request.
class TestHttpsServer : public QObject {
    Q_OBJECT
public:
    explicit TestHttpsServer(const QSslConfiguration& tls, QObject* parent = nullptr);
    ~TestHttpsServer() override;

    quint16 port() const;
    // Serves a connection accepted elsewhere, its TLS handshake done.
    void adopt(QSslSocket* socket);
    // A request head as received: the request line and headers, no body.
    static RecordedRequest parseHead(const QByteArray& head);

    // `path` is matched against the request path exactly; a path ending in "*" matches by prefix. The
    // route added last wins. Unmatched requests get 404 {"error": {"code": "not_found"}}.
    void route(const QByteArray& method, const QByteArray& path, RouteHandler handler);
    void route(const QByteArray& method, const QByteArray& path, TestResponse response);

    const QList<RecordedRequest>& requests() const { return requests_; }
    QList<RecordedRequest> requestsTo(const QByteArray& path) const;
    int connectionCount() const { return connections_; }  // TCP connections accepted
    int handshakeFailures() const { return handshakeFailures_; }
    void releaseHeld();
    void clearRequests() { requests_.clear(); }

    // A GET of this path is answered 200 {} at once and left out of requests(): a test sends it after
    // an action to learn that what the program sent before it over the same client has arrived
    // (support/BackendBarrier.h).
    static constexpr const char* kBarrierPath = "/test/barrier";

signals:
    void requestReceived(const RecordedRequest& request);

private:
    class Connection;
    struct Route {
        QByteArray method;
        QByteArray path;
        RouteHandler handler;
    };
    TestResponse answer(const RecordedRequest& request);
    void hold(std::function<void()> resume);

    QSslServer* server_;
    QList<Route> routes_;
    QList<RecordedRequest> requests_;
    QList<std::function<void()>> held_;
    int connections_ = 0;
    int handshakeFailures_ = 0;
    friend class Connection;
};

}  // namespace orvel::test
