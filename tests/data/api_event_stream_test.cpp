/*
 * Checks how the bytes of an event stream become events, first with the parser alone and then with
 * the stream that reads an HTTP exchange. The parser is driven by turns of feed() and take(), so
 * one body can be cut at different places and the results compared. The stream tests use a
 * scripted exchange and a fake clock, so a silence of 30 seconds passes at once, and a broken
 * limit shows up as an ApiException with its own code.
 */
#include <gtest/gtest.h>

#include <deque>

#include "data/net/ApiEventStream.h"
#include "data/net/ApiException.h"
#include "data/realtime/Completer.h"
#include "support/AwaitTask.h"
#include "support/FakeTime.h"
#include "support/QtPrinters.h"

namespace orvel::data {
namespace {

using test::awaitTask;
using test::FakeTime;
using test::Watched;

// Takes the finished events out after every feed, as one piece may complete several or none. An
// event still open when the body ends is not returned. The piece size must be above zero, or the
// loop would not advance; mid() shortens the last piece by itself.
std::vector<ServerSentEvent> parseInPieces(const QByteArray& body, qsizetype piece) {
    ServerSentEventParser parser;
    std::vector<ServerSentEvent> out;
    for (qsizetype i = 0; i < body.size(); i += piece) {
        EXPECT_EQ(parser.feed(body.mid(i, piece)), ServerSentEventParser::Fed::ok);
        while (auto event = parser.take()) out.push_back(*event);
    }
    return out;
}

TEST(ServerSentEvents, OneBytePiecesGiveTheSameEvents) {
    // Mixes the three line endings CRLF, LF and CR. When a cut falls inside a CRLF pair, the late
    // LF must not count as a blank line, which would end the event too early.
    const QByteArray body =
        ": hello\r\nevent: delta\r\ndata: При😀вет\r\n\r\n"
        "event: proposal\ndata: {\"a\":1}\ndata: {\"b\":2}\n\n"
        "event: delta\n\n"  // no data: nothing, the name resets
        "data:no space\rretry: 5\r\r"
        "event:\ndata: x\n\n"
        "data\n\n"
        "event: dropped\ndata: unfinished";
    const std::vector<ServerSentEvent> whole = parseInPieces(body, body.size());
    // Seven blocks give five events: the one without data is skipped, and the last one has no
    // closing blank line.
    ASSERT_EQ(whole.size(), 5u);
    EXPECT_EQ(whole[0].event, QStringLiteral("delta"));
    EXPECT_EQ(whole[0].data, QStringLiteral("При😀вет"));
    EXPECT_EQ(whole[1].data, QStringLiteral("{\"a\":1}\n{\"b\":2}")) << "data lines joined with a line break";
    EXPECT_EQ(whole[2].event, QStringLiteral("message"));
    EXPECT_EQ(whole[2].data, QStringLiteral("no space"));
    EXPECT_EQ(whole[3].event, QString()) << "an empty event line names the event with the empty value";
    EXPECT_EQ(whole[4].data, QString());
    // The emoji is four bytes in UTF-8, so pieces of 1, 2 or 3 bytes must split it; decoding has
    // to wait for the whole character.
    for (qsizetype piece : {1, 2, 3, 7}) EXPECT_EQ(parseInPieces(body, piece), whole) << piece;
}

TEST(ServerSentEvents, MalformedAndOversizedInput) {
    ServerSentEventParser parser;
    // The byte 0xff cannot occur in UTF-8.
    EXPECT_EQ(parser.feed("data: \xff\n\n"), ServerSentEventParser::Fed::malformed);

    ServerSentEventParser small(16);
    // Exactly 16 bytes, 6 for the field name and 10 digits, still pass. Seven more without a line
    // break make 23, so an unfinished line is measured too.
    EXPECT_EQ(small.feed("data: 0123456789"), ServerSentEventParser::Fed::ok);
    EXPECT_EQ(small.feed("abcdefg"), ServerSentEventParser::Fed::tooLarge) << "one line over the limit";
    ServerSentEventParser joined(16);
    // Each line is 14 bytes before its break and passes alone. Together the data is 8 + 1 + 8 =
    // 17, over 16.
    EXPECT_EQ(joined.feed("data: 01234567\n"), ServerSentEventParser::Fed::ok);
    EXPECT_EQ(joined.feed("data: 01234567\n"), ServerSentEventParser::Fed::tooLarge) << "one event over the limit";
}

TEST(ServerSentEvents, DataAsAnObject) {
    EXPECT_EQ(eventDataObject(QStringLiteral("{\"text\":\"При\",\"n\":1}")), (Json{{"text", "При"}, {"n", 1}}));
    // Text that does not parse as a JSON object is wrapped whole under "text", so broken JSON
    // gives a result instead of an exception.
    EXPECT_EQ(eventDataObject(QStringLiteral("Привет")), (Json{{"text", "Привет"}}));
    EXPECT_EQ(eventDataObject(QStringLiteral("[1]")), (Json{{"text", "[1]"}})) << "not an object";
    EXPECT_EQ(eventDataObject(QStringLiteral("{\"a\":")), (Json{{"text", "{\"a\":"}}));
}

// A response body handed out piece by piece; `stall` leaves the next read waiting until aborted.
class ScriptedExchange : public HttpExchange {
public:
    std::deque<QByteArray> pieces;
    bool stall = false;
    bool aborted = false;

    QCoro::Task<> head() override { co_return; }
    int status() const override { return 200; }
    QByteArray header(const QByteArray&) const override { return {}; }
    QCoro::Task<std::optional<QByteArray>> read() override {
        // Checked before the pieces, so whatever is still queued is not delivered after an abort.
        if (aborted) throw HttpError(HttpError::Kind::aborted, QStringLiteral("aborted"), QUrl());
        if (!pieces.empty()) {
            QByteArray next = pieces.front();
            pieces.pop_front();
            co_return next;
        }
        // Without a stall, running out of pieces means the normal end of the body.
        if (!stall) co_return std::nullopt;
        QCoro::Task<std::optional<QByteArray>> waiting = pending_.future();
        co_return co_await std::move(waiting);
    }
    void abort() override {
        // The flag makes later reads throw, while failing pending_ ends a read that is already
        // waiting.
        aborted = true;
        pending_.fail(HttpError(HttpError::Kind::aborted, QStringLiteral("aborted"), QUrl()));
    }

private:
    Completer<std::optional<QByteArray>> pending_;
};

TEST(ApiEventStreamLimits, IdleAndTotalLimits) {
    FakeTime time;
    {
        auto exchange = std::make_unique<ScriptedExchange>();
        exchange->pieces = {"data: a\n\n"};
        exchange->stall = true;
        ApiEventStreamLimits limits;
        limits.idleTimeoutMs = 30000;
        ApiEventStream stream(std::move(exchange), &time, limits);
        EXPECT_EQ(awaitTask(stream.next())->data, QStringLiteral("a"));
        Watched<std::optional<ServerSentEvent>> next(stream.next());
        // One millisecond short of the limit the read must still wait; the next step reaches
        // exactly 30000.
        time.advance(29999);
        test::drainEvents();
        EXPECT_FALSE(next.done());
        time.advance(1);
        ASSERT_TRUE(test::spinUntil([&] { return next.done(); }));
        try {
            next.get();
            ADD_FAILURE() << "went on";
        } catch (const ApiException& e) {
            EXPECT_EQ(e.code(), QStringLiteral("timeout"));
        }
    }
    {
        auto exchange = std::make_unique<ScriptedExchange>();
        // The stream takes ownership, so this pointer may be used only while the stream is alive.
        ScriptedExchange* raw = exchange.get();
        exchange->pieces = {"data: 0123456789\n\n", "data: 0123456789\n\n"};
        ApiEventStreamLimits limits;
        // Each piece is 18 bytes: the first fits within 30, the second brings the total to 36.
        limits.maxTotalBytes = 30;
        ApiEventStream stream(std::move(exchange), &time, limits);
        EXPECT_TRUE(awaitTask(stream.next()));
        try {
            awaitTask(stream.next());
            ADD_FAILURE() << "read past the limit";
        } catch (const ApiException& e) {
            EXPECT_EQ(e.code(), QStringLiteral("bad_response"));
        }
        EXPECT_TRUE(raw->aborted);
    }
}

}  // namespace
}  // namespace orvel::data
