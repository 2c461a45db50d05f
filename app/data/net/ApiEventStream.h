#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringDecoder>
#include <deque>
#include <memory>
#include <optional>

#include "data/net/HttpClient.h"

namespace orvel {

// One server-sent event.
struct ServerSentEvent {
    QString event = QStringLiteral("message");
    QString data;
    QString id;
    bool operator==(const ServerSentEvent&) const = default;
};

// Splits a text/event-stream body into events. Fed bytes in any pieces; the UTF-8 must be valid.
class ServerSentEventParser {
public:
    // Returns false when the bytes are not valid UTF-8 (the stream cannot go on).
    bool feed(QByteArrayView bytes);
    std::optional<ServerSentEvent> take();

private:
    void line(const QString& text);

    QStringDecoder decoder_{QStringDecoder::Utf8};
    QString pending_;
    bool afterCarriageReturn_ = false;
    ServerSentEvent current_;
    bool hasData_ = false;
    std::deque<ServerSentEvent> ready_;
};

// The event stream of one POST answer. Releasing it aborts the request.
class ApiEventStream {
public:
    explicit ApiEventStream(std::unique_ptr<HttpExchange> exchange);
    ~ApiEventStream();
    // The next event, or none at the end of the stream; a cut stream fails with ApiException "network",
    // malformed UTF-8 with "bad_response".
    QCoro::Task<std::optional<ServerSentEvent>> next();
    void cancel();

private:
    std::unique_ptr<HttpExchange> exchange_;
    ServerSentEventParser parser_;
    bool ended_ = false;
};

}  // namespace orvel
