#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringDecoder>
#include <deque>
#include <memory>
#include <optional>

#include "core/async/Clock.h"
#include "data/net/ApiBody.h"
#include "data/net/HttpClient.h"
#include "data/net/Language.h"

namespace orvel::data {

// One server-sent event.
struct ServerSentEvent {
    QString event = QStringLiteral("message");
    QString data;
    QString id;
    bool operator==(const ServerSentEvent&) const = default;
};

// An event's data as a JSON object: the data itself when it is one, otherwise {"text": data}.
Json eventDataObject(const QString& data);

// Splits a text/event-stream body into events. Fed bytes in any pieces; the UTF-8 must be valid.
class ServerSentEventParser {
public:
    enum class Fed { ok, malformed, tooLarge };

    // `maxBufferedChars` bounds one line and the data of one event.
    explicit ServerSentEventParser(qsizetype maxBufferedChars = 256 * 1024) : maxBuffered_(maxBufferedChars) {}

    Fed feed(QByteArrayView bytes);
    std::optional<ServerSentEvent> take();

private:
    bool line(const QString& text);

    qsizetype maxBuffered_;
    QStringDecoder decoder_{QStringDecoder::Utf8};
    QString pending_;
    bool afterCarriageReturn_ = false;
    ServerSentEvent current_;
    bool hasData_ = false;
    std::deque<ServerSentEvent> ready_;
};

struct ApiEventStreamLimits {
    qsizetype maxBufferedChars = 256 * 1024;  // one line, or the data of one event
    qint64 maxTotalBytes = 8 * 1024 * 1024;   // the whole body
    qint64 idleTimeoutMs = 60000;             // longest wait for the next bytes
};

// The event stream of one POST answer. Releasing it aborts the request.
class ApiEventStream {
public:
    explicit ApiEventStream(std::unique_ptr<HttpExchange> exchange, TimerFactory* timers = &systemTimers(),
                            ApiEventStreamLimits limits = {}, LanguageSource language = russianLanguage());
    ~ApiEventStream();
    // The next event, or none at the end of the stream. A cut stream fails with ApiException "network",
    // a silent one with "timeout", malformed UTF-8 or a body over the limits with "bad_response".
    QCoro::Task<std::optional<ServerSentEvent>> next();
    void cancel();

private:
    std::unique_ptr<HttpExchange> exchange_;
    TimerFactory* timers_;
    ApiEventStreamLimits limits_;
    LanguageSource language_;
    ServerSentEventParser parser_;
    qint64 received_ = 0;
    bool ended_ = false;
};

}  // namespace orvel::data
