/*
 * Sends a POST and hands out its answer as server-sent events. Chunks go from the exchange into
 * the parser, which splits them into lines and queues finished events; next() reads more only when
 * that queue is empty. Once `ended_` is set nothing more is read, but events already queued are
 * still delivered before the end is reported.
 */
#include "data/net/ApiEventStream.h"

#include "data/net/ApiClientImpl.h"

namespace orvel::data {

// The result is an object in either case: data of 42 parses but is no object, so it becomes
// {"text": "42"}.
Json eventDataObject(const QString& data) {
    if (std::optional<Json> parsed = parseBoundedJson(data.toUtf8()); parsed && parsed->is_object())
        return std::move(*parsed);
    return Json{{"text", data.toStdString()}};
}

// Unfinished lines and the carriage-return state are kept between calls, so a chunk may end
// anywhere in a line. After a result other than `ok` the rest of the chunk has not been processed.
ServerSentEventParser::Fed ServerSentEventParser::feed(QByteArrayView bytes) {
    const QString text = decoder_.decode(bytes);
    if (decoder_.hasError()) return Fed::malformed;
    for (const QChar c : text) {
        // "\r\n" is one line end, even when the "\n" comes with the next chunk. Counted twice, it
        // would look like a blank line and finish the event too early.
        if (afterCarriageReturn_) {
            afterCarriageReturn_ = false;
            if (c == QLatin1Char('\n')) continue;
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            afterCarriageReturn_ = c == QLatin1Char('\r');
            const bool kept = line(pending_);
            pending_.clear();
            if (!kept) return Fed::tooLarge;
        } else {
            // Bounds a line whose end never arrives; a line of exactly `maxBuffered_` characters
            // still passes.
            if (pending_.size() >= maxBuffered_) return Fed::tooLarge;
            pending_.append(c);
        }
    }
    return Fed::ok;
}

// Handles one line without its ending; a blank line finishes the event. False means only that the
// event's data grew too large.
bool ServerSentEventParser::line(const QString& text) {
    if (text.isEmpty()) {
        // An event without a data line is dropped, but an empty "data:" line counts. Every data
        // line adds "\n", so "a" and "b" collect as "a\nb\n" and the last break is cut off.
        if (hasData_) {
            if (current_.data.endsWith(QLatin1Char('\n'))) current_.data.chop(1);
            ready_.push_back(current_);
        }
        // The last id carries over to later events until another id line replaces it.
        const QString lastId = current_.id;
        current_ = ServerSentEvent{};
        current_.id = lastId;
        hasData_ = false;
        return true;
    }
    // A line starting with a colon is a comment, often used to keep the connection alive.
    if (text.startsWith(QLatin1Char(':'))) return true;
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    const QString field = colon < 0 ? text : text.left(colon);
    QString value = colon < 0 ? QString() : text.mid(colon + 1);
    // Only one space belongs to the separator: "data:  x" keeps the value " x".
    if (value.startsWith(QLatin1Char(' '))) value.remove(0, 1);
    if (field == QLatin1String("event")) {
        current_.event = value;
    } else if (field == QLatin1String("data")) {
        if (current_.data.size() + value.size() + 1 > maxBuffered_) return false;
        current_.data += value + QLatin1Char('\n');
        hasData_ = true;
    } else if (field == QLatin1String("id") && !value.contains(QChar(0))) {
        // An id containing a null character is ignored, and the former id stays.
        current_.id = value;
    }
    return true;
}

std::optional<ServerSentEvent> ServerSentEventParser::take() {
    if (ready_.empty()) return std::nullopt;
    ServerSentEvent event = std::move(ready_.front());
    ready_.pop_front();
    return event;
}

ApiEventStream::ApiEventStream(std::unique_ptr<HttpExchange> exchange, TimerFactory* timers,
                               ApiEventStreamLimits limits, LanguageSource language)
    : exchange_(std::move(exchange)),
      timers_(timers ? timers : &systemTimers()),
      limits_(limits),
      language_(language ? std::move(language) : russianLanguage()),
      parser_(limits.maxBufferedChars) {}

ApiEventStream::~ApiEventStream() { cancel(); }

// Does nothing to the exchange once the stream has ended, so repeated calls and the destructor can
// share it.
void ApiEventStream::cancel() {
    if (!ended_ && exchange_) exchange_->abort();
    ended_ = true;
}

QCoro::Task<std::optional<ServerSentEvent>> ApiEventStream::next() {
    while (true) {
        if (std::optional<ServerSentEvent> event = parser_.take()) co_return event;
        if (ended_) co_return std::nullopt;
        std::optional<QByteArray> chunk;
        bool idle = false;
        {
            HttpExchange* raw = exchange_.get();
            // The timer lives only in this inner block, so it limits the wait for bytes and not
            // the time the caller spends on an event. `idle` is declared outside because the
            // callback refers to it.
            const std::unique_ptr<TimerHandle> idleTimer = timers_->singleShot(limits_.idleTimeoutMs, [&idle, raw] {
                idle = true;
                raw->abort();
            });
            try {
                chunk = co_await exchange_->read();
            } catch (const HttpError&) {
                // Set before throwing, so a further call returns no event instead of reading the
                // failed exchange again.
                ended_ = true;
                if (idle) throw api_detail::timeoutFailure();
                throw api_detail::networkFailure();
            }
        }
        if (!chunk) {
            ended_ = true;  // an event without its closing blank line is dropped
            continue;
        }
        // Counts bytes over the whole stream; the chunk that crosses the total is refused without
        // being parsed.
        received_ += chunk->size();
        const ServerSentEventParser::Fed fed =
            received_ > limits_.maxTotalBytes ? ServerSentEventParser::Fed::tooLarge : parser_.feed(*chunk);
        if (fed != ServerSentEventParser::Fed::ok) {
            ended_ = true;
            exchange_->abort();
            throw badResponseException(language_());
        }
    }
}

namespace {

QCoro::Task<std::unique_ptr<ApiEventStream>> openStream(std::shared_ptr<ApiClient::Impl> self, QString path,
                                                        std::optional<Json> body, HttpHeaders extraHeaders) {
    HttpRequest request = co_await api_detail::build(self, "POST", std::move(path), std::move(extraHeaders),
                                                     std::move(body), "text/event-stream", std::nullopt);
    // open ends the head deadline, so the stream may outlast the client's timeout; from then on
    // next() limits each wait.
    std::unique_ptr<HttpExchange> exchange = co_await api_detail::open(self, std::move(request));
    if (!api_detail::isSuccess(exchange->status())) {
        const QByteArray bytes = co_await api_detail::readBody(*exchange);
        throw self->fromResponse(exchange->status(), decodeApiBody(bytes));
    }
    // The language lambda holds the client's state, so the stream can still build its error texts
    // after the ApiClient is gone.
    co_return std::make_unique<ApiEventStream>(std::move(exchange), self->timers, ApiEventStreamLimits{},
                                               [self] { return self->languageCode(); });
}

}  // namespace

QCoro::Task<std::unique_ptr<ApiEventStream>> ApiClient::postEventStream(const QString& path, std::optional<Json> body,
                                                                        HttpHeaders extraHeaders) {
    return openStream(impl_, path, std::move(body), std::move(extraHeaders));
}

}  // namespace orvel::data
