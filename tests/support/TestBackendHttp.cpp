/*
 * Serves scripted HTTP/1.1 answers over TLS and keeps a record of what was asked. Each accepted or
 * adopted socket gets a Connection, which buffers bytes until one request is whole, has the server
 * record it and pick a route, then writes the answer. Delays, pieces, holds and cuts are steps on
 * the event loop, and the connection stays busy until the last one ends, so answers leave in
 * request order. Held steps of all connections wait in one list on the server until a test
 * releases them.
 */
#include "support/TestBackendHttp.h"

#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

namespace orvel::test {
namespace {

constexpr qsizetype kMaxHead = 64 * 1024;
// Above the media service's largest file, so it can refuse one that is too large with its own answer.
constexpr qsizetype kMaxBody = 128 * 1024 * 1024;

// Codes not listed get a placeholder: 413 goes out as "HTTP/1.1 413 Status". Clients act on the
// number, not on this text.
QByteArray reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 206:
            return "Partial Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 409:
            return "Conflict";
        case 416:
            return "Range Not Satisfiable";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

bool hasHeader(const TestHeaders& headers, const QByteArray& name) {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

// The last argument turns exceptions off, so an empty or malformed body gives a discarded value,
// for which is_object() is false.
TestJson RecordedRequest::json() const { return TestJson::parse(body.begin(), body.end(), nullptr, false); }

TestResponse TestResponse::json(int status, const TestJson& body) {
    TestResponse response;
    response.status = status;
    response.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    response.body = QByteArray::fromStdString(body.dump());
    return response;
}

TestResponse TestResponse::text(int status, QByteArray body, QByteArray contentType) {
    TestResponse response;
    response.status = status;
    response.headers = {{"Content-Type", std::move(contentType)}};
    response.body = std::move(body);
    return response;
}

TestResponse TestResponse::rangedFile(const RecordedRequest& request, const QByteArray& data, qint64 shiftStart) {
    const QByteArray range = request.header("range");
    TestResponse response;
    response.headers = {{"Content-Type", "application/octet-stream"}};
    // Only the open-ended form counts as a range; "bytes=0-5" or "bytes=-5" gets the whole file
    // with status 200.
    if (!range.startsWith("bytes=") || !range.endsWith("-")) {
        response.body = data;
        return response;
    }
    bool ok = false;
    // Drops the 6 characters of "bytes=" and the final "-": "bytes=4-" has 8 characters, so 8 - 7
    // = 1 is kept, "4".
    const qint64 from = range.mid(6, range.size() - 7).toLongLong(&ok);
    // With empty data every offset ends here, which also keeps the upper bound of the clamp below
    // from becoming -1.
    if (!ok || from < 0 || from >= data.size()) {
        response.status = 416;
        response.headers.append({"Content-Range", "bytes */" + QByteArray::number(data.size())});
        return response;
    }
    // For 10 bytes of data and from = 4 the answer is "bytes 4-9/10" with 6 bytes; a shift of 2
    // makes it "bytes 6-9/10" with 4. The clamp keeps at least one byte to send.
    const qint64 start = std::clamp<qint64>(from + shiftStart, 0, data.size() - 1);
    response.status = 206;
    response.headers.append({"Content-Range", "bytes " + QByteArray::number(start) + "-" +
                                                  QByteArray::number(data.size() - 1) + "/" +
                                                  QByteArray::number(data.size())});
    response.body = data.mid(start);
    return response;
}

// One accepted connection: parses requests one at a time and writes their scripted answers.
class TestHttpsServer::Connection : public QObject {
public:
    // Being a child of the socket, the connection is destroyed along with it. The direct pump()
    // serves bytes that came in before readyRead was connected, as with an adopted socket whose
    // head was only peeked at.
    Connection(TestHttpsServer* server, QSslSocket* socket, int number)
        : QObject(socket), server_(server), socket_(socket), number_(number) {
        connect(socket, &QSslSocket::readyRead, this, [this] { pump(); });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        pump();
    }

private:
    void pump() {
        // While an answer is under way, new bytes stay in the socket; finish() pumps again to
        // fetch them.
        if (busy_ || !socket_) return;
        buffer_.append(socket_->readAll());
        const qsizetype end = buffer_.indexOf("\r\n\r\n");
        if (end < 0) {
            if (buffer_.size() > kMaxHead) socket_->abort();
            return;
        }
        RecordedRequest request = parseHead(buffer_.left(end));
        request.connection = number_;
        bool ok = true;
        const qint64 length =
            request.hasHeader("content-length") ? request.header("content-length").toLongLong(&ok) : 0;
        // Bodies are framed by Content-Length alone. A length that is not a number, is negative or
        // exceeds the limit, or a chunked request, drops the connection without an answer.
        if (!ok || length < 0 || length > kMaxBody || request.hasHeader("transfer-encoding")) {
            socket_->abort();
            return;
        }
        // The body is still incomplete: nothing is consumed, and the head is parsed again on the
        // next readyRead. With end = 100 and length = 20, the request needs 124 bytes.
        if (buffer_.size() < end + 4 + length) return;
        request.body = buffer_.mid(end + 4, length);
        // Removes this request only; what remains is the start of the next one on a kept-alive
        // connection.
        buffer_.remove(0, end + 4 + length);
        closeAfter_ = request.header("connection").toLower() == "close";

        // Set before the signal and the handler run, so a readyRead that fires during either
        // cannot start a second request.
        busy_ = true;
        if (request.method == "GET" && request.path == kBarrierPath) {
            response_ = TestResponse::json(200, TestJson::object());
        } else {
            // Recorded before the route is asked, so a handler or a slot already finds this
            // request in requests().
            server_->requests_.append(request);
            emit server_->requestReceived(request);
            response_ = server_->answer(request);
        }
        if (request.method == "HEAD") response_.body.clear();
        // The delay comes first and the hold is registered after it, so a releaseHeld() made
        // during the delay does not free this head.
        later(response_.headDelayMs, [this] {
            if (response_.holdHead)
                server_->hold(guarded([this] { writeHead(); }));
            else
                writeHead();
        });
    }

    // Steps hold a raw `this` and may wait in a timer or in the server's list after the client has
    // gone; the wrapper drops them once the connection or its socket is destroyed.
    std::function<void()> guarded(std::function<void()> step) {
        return [self = QPointer<Connection>(this), step = std::move(step)] {
            if (self && self->socket_) step();
        };
    }

    void later(int ms, std::function<void()> step) {
        if (ms <= 0)
            step();
        else
            QTimer::singleShot(ms, this, guarded(std::move(step)));
    }

    void writeHead() {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response_.status) + " " + reason(response_.status) + "\r\n";
        for (const auto& [name, value] : response_.headers) head += name + ": " + value + "\r\n";
        // The length announced is that of the full body even when cutAfter is smaller. With 1000
        // bytes and cutAfter = 300 the client is promised 1000, gets 300 and sees the connection
        // close.
        if (!response_.withoutLength && !hasHeader(response_.headers, "Content-Length"))
            head += "Content-Length: " + QByteArray::number(response_.body.size()) + "\r\n";
        if (closeAfter_ || response_.withoutLength) head += "Connection: close\r\n";
        socket_->write(head + "\r\n");
        sent_ = 0;
        limit_ = response_.cutAfter >= 0 ? std::min<qint64>(response_.cutAfter, response_.body.size())
                                         : response_.body.size();
        writeBody(true);
    }

    void writeBody(bool first) {
        // Without a chunk size the first piece is everything up to the limit. With chunkSize = 4
        // and a limit of 10 the pieces are 4, 4 and 2.
        const qint64 piece = response_.chunkSize > 0 ? response_.chunkSize : limit_;
        const qint64 n = std::min<qint64>(piece, limit_ - sent_);
        if (n > 0) socket_->write(response_.body.mid(sent_, n));
        sent_ += n;
        // An empty body finishes here at once, and so does one that fits in the first piece, which
        // leaves nothing for holdAfterFirstChunk to hold.
        if (sent_ >= limit_) {
            finish();
            return;
        }
        auto next = [this] { writeBody(false); };
        if (first && response_.holdAfterFirstChunk)
            server_->hold(guarded(next));
        else
            QTimer::singleShot(std::max(0, response_.chunkDelayMs), this, guarded(next));
    }

    void finish() {
        if (response_.cutAfter >= 0 || closeAfter_ || response_.withoutLength) {
            // Qt sends the bytes already written before it closes. busy_ stays true, so whatever
            // the client sends after this is not answered.
            socket_->disconnectFromHost();
            return;
        }
        busy_ = false;
        // Bytes that came while busy have already raised their readyRead, so another look is
        // needed; going through the event loop keeps a run of queued requests from recursing.
        QTimer::singleShot(0, this, [this] { pump(); });
    }

    TestHttpsServer* server_;
    QPointer<QSslSocket> socket_;
    int number_;
    QByteArray buffer_;
    bool busy_ = false;
    bool closeAfter_ = false;
    TestResponse response_;
    qint64 sent_ = 0;
    qint64 limit_ = 0;
};

TestHttpsServer::TestHttpsServer(const QSslConfiguration& tls, QObject* parent)
    : QObject(parent), server_(new QSslServer(this)) {
    server_->setSslConfiguration(tls);
    // Counted when the handshake starts, so connections whose handshake later fails are included.
    connect(server_, &QSslServer::startedEncryptionHandshake, this, [this] { ++connections_; });
    connect(server_, &QSslServer::errorOccurred, this, [this] { ++handshakeFailures_; });
    connect(server_, &QSslServer::pendingConnectionAvailable, this, [this] {
        while (auto* socket = qobject_cast<QSslSocket*>(server_->nextPendingConnection()))
            new Connection(this, socket, connections_);
    });
    // Port 0 lets the system pick a free port, so several servers can run side by side; port()
    // tells which it was.
    if (!server_->listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("test HTTPS server cannot listen");
}

TestHttpsServer::~TestHttpsServer() = default;

void TestHttpsServer::adopt(QSslSocket* socket) {
    // No handshake signal of this server's own listener announces an adopted socket, so it is
    // counted here.
    ++connections_;
    socket->setParent(server_);
    new Connection(this, socket, connections_);
}

// Missing parts become empty values: a blank request line gives an empty method and path. "GET
// /a?x=1 HTTP/1.1" gives path "/a" and query "x=1". Trimming removes the "\r" left by splitting at
// "\n", and a header sent twice keeps its last value.
RecordedRequest TestHttpsServer::parseHead(const QByteArray& head) {
    RecordedRequest request;
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    const QByteArray target = first.value(1);
    const qsizetype mark = target.indexOf('?');
    request.path = mark < 0 ? target : target.left(mark);
    request.query = mark < 0 ? QByteArray() : target.mid(mark + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    return request;
}

quint16 TestHttpsServer::port() const { return server_->serverPort(); }

void TestHttpsServer::route(const QByteArray& method, const QByteArray& path, RouteHandler handler) {
    // answer() takes the first match, so putting new routes in front lets a test override an
    // earlier one.
    routes_.prepend(Route{method, path, std::move(handler)});
}

void TestHttpsServer::route(const QByteArray& method, const QByteArray& path, TestResponse response) {
    route(method, path, [response](const RecordedRequest&) { return response; });
}

QList<RecordedRequest> TestHttpsServer::requestsTo(const QByteArray& path) const {
    QList<RecordedRequest> out;
    for (const RecordedRequest& r : requests_)
        if (r.path == path) out.append(r);
    return out;
}

void TestHttpsServer::releaseHeld() {
    // The list is emptied before the steps run because a step may hold again: a released head with
    // holdAfterFirstChunk adds its remaining body, which then waits for the next call.
    const auto held = std::exchange(held_, {});
    for (const auto& resume : held) resume();
}

void TestHttpsServer::hold(std::function<void()> resume) { held_.append(std::move(resume)); }

TestResponse TestHttpsServer::answer(const RecordedRequest& request) {
    for (const Route& route : routes_) {
        if (route.method != request.method) continue;
        const bool prefix = route.path.endsWith('*');
        if (prefix ? request.path.startsWith(route.path.chopped(1)) : request.path == route.path)
            return route.handler(request);
    }
    return TestResponse::json(404, {{"error", {{"code", "not_found"}}}});
}

}  // namespace orvel::test
