/*
 * Runs ApiClient against a local HTTPS backend and checks both ends: what the server recorded and
 * what the caller got back or caught. A test registers a route, starts a call, and either awaits
 * it or holds it in a Watched while it moves the clock, cancels or closes. Time comes from the
 * kit's own clock, so limits of many seconds are reached at once and to the millisecond. The order
 * in the timing tests matters: the request must have arrived before the clock moves, and events
 * must be drained before a call is judged still pending. The last test only builds the service
 * clients and sends nothing.
 */
#include <gtest/gtest.h>

#include "NetFixture.h"
#include "data/net/ApiClient.h"
#include "data/net/ApiClients.h"
#include "data/net/ApiEventStream.h"

namespace orvel::data {
namespace {

using test::apiFailureOf;
using test::awaitTask;
using test::TestJson;
using test::TestResponse;
using test::Watched;

// The member order is needed: api is built from kit and from the backend's origin, so both must
// come first. Destruction runs the other way, so the client goes while the things it was built
// from still exist. Each test gets a fresh set, with empty request records and counters.
class ApiClientTest : public ::testing::Test {
protected:
    test::TestBackend backend;
    test::ClientKit kit;
    std::unique_ptr<ApiClient> api = kit.client(backend.httpsOrigin());
};

TEST_F(ApiClientTest, ResponseTable) {
    struct Case {
        const char* name;
        TestResponse response;
        const char* json = nullptr;  // success: the decoded object
        int status = 0;              // failure: status, code and message
        const char* code = "";
        const char* message = "";
    };
    // Successful answers go through the same decoding as decodeApiBody, so an empty 204 and plain
    // text both give {}. Anything else becomes an exception, and that includes a redirect: 302 is
    // reported as http_302 like any other failure.
    const Case cases[] = {
        {"204 empty", TestResponse::text(204, ""), "{}"},
        {"200 array", TestResponse::text(200, "[1,2]", "application/json"), R"({"data":[1,2]})"},
        {"200 not json", TestResponse::text(200, "hello"), "{}"},
        {"200 object", TestResponse::json(200, {{"b", 1}, {"a", 2}}), R"({"b":1,"a":2})"},
        {"500 html", TestResponse::text(500, "<html>down</html>", "text/html"), nullptr, 500, "http_500",
         "Ошибка сервера. Попробуйте позже."},
        {"409 text error", TestResponse::json(409, {{"error", "no_invites_left"}}), nullptr, 409, "no_invites_left",
         "Ошибка сервера. Попробуйте позже."},
        {"400 error object",
         TestResponse::json(400, {{"error", {{"code", "bad_code"}, {"message", "Код не подошёл"}}}}), nullptr, 400,
         "bad_code", "Код не подошёл"},
        {"302 not followed",
         [] {
             TestResponse r = TestResponse::text(302, "");
             r.headers.append({QByteArray("Location"), QByteArray("/elsewhere")});
             return r;
         }(),
         nullptr, 302, "http_302", "Ошибка сервера. Попробуйте позже."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Registering the same method and path again replaces the earlier answer, so the rows can
        // share one path.
        backend.http().route("GET", "/t", c.response);
        if (c.json) {
            EXPECT_EQ(awaitTask(api->apiGet(QStringLiteral("/t"))).dump(), std::string(c.json));
            continue;
        }
        const ApiException e = apiFailureOf(api->apiGet(QStringLiteral("/t")));
        EXPECT_EQ(e.status(), c.status);
        EXPECT_EQ(e.code(), QString::fromUtf8(c.code));
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
    }
    // The redirect target was never asked for, and no row answers 401, so the session must not
    // have been told anything.
    EXPECT_TRUE(backend.http().requestsTo("/elsewhere").isEmpty());
    EXPECT_EQ(kit.session->unauthorizedCalls, 0);
}

TEST_F(ApiClientTest, RequestCarriesHeadersTokenAndJsonBody) {
    backend.http().route("POST", "/id/v1/start", TestResponse::json(200, {{"ok", true}}));
    kit.language = QStringLiteral("en");
    // The caller's headers are added to the client's own. Accept may be overridden, but
    // Authorization may not: the forged value, written in lower case, must lose to the stored
    // token, so header names have to be compared without regard to case.
    awaitTask(
        api->apiPost(QStringLiteral("id/v1/start"), Json{{"phone", "+79990000000"}, {"sms", false}},
                     {{"X-Extra", "1"}, {"Accept", "application/vnd.orvel+json"}, {"authorization", "Bearer forged"}}));
    const auto& r = backend.http().requests().last();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.header("accept"), "application/vnd.orvel+json");
    EXPECT_EQ(r.header("accept-language"), "en");
    EXPECT_EQ(r.header("x-extra"), "1");
    EXPECT_EQ(r.header("authorization"), "Bearer tok-1");
    EXPECT_EQ(r.header("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(r.body, R"({"phone":"+79990000000","sms":false})");

    // Without a stored token the request still goes, without the header; without a body no body headers.
    kit.store->token.reset();
    backend.http().route("GET", "/id/v1/me", TestResponse::json(200, TestJson::object()));
    awaitTask(api->apiGet(QStringLiteral("/id/v1/me")));
    const auto& bare = backend.http().requests().last();
    EXPECT_FALSE(bare.hasHeader("authorization"));
    EXPECT_FALSE(bare.hasHeader("content-type"));
    EXPECT_EQ(bare.header("accept"), "application/json");
    EXPECT_TRUE(bare.body.isEmpty());
    // One read for each of the two requests: the token is not cached, so a sign-in or sign-out
    // takes effect from the next request on.
    EXPECT_EQ(kit.store->reads, 2);
}

TEST_F(ApiClientTest, QueryParametersReplaceThePathQuery) {
    backend.http().route("GET", "/find", TestResponse::json(200, TestJson::object()));
    awaitTask(api->apiGet(QStringLiteral("/find?keep=1")));
    EXPECT_EQ(backend.http().requests().last().query, "keep=1");
    // The parameters replace the query in the path rather than extend it, so keep=1 is gone. The
    // plus is sent as %2B, since servers commonly read a bare plus in a query as a space.
    awaitTask(api->apiGet(QStringLiteral("/find?keep=1"), {}, ApiQuery{{"q", "+7 999"}}));
    EXPECT_EQ(backend.http().requests().last().query, "q=%2B7%20999");
}

TEST_F(ApiClientTest, PathsJoinUnderABaseWithAPath) {
    // The base ends in a slash and has a path of its own. A leading slash in the request path must
    // not jump back to the server root, so both spellings below reach /api/v2/id/v1/me.
    auto prefixed = kit.client(backend.httpsOrigin().resolved(QUrl(QStringLiteral("/api/v2/"))));
    backend.http().route("GET", "/api/v2/id/v1/me", TestResponse::json(200, {{"id", "u1"}}));
    EXPECT_EQ(awaitTask(prefixed->apiGet(QStringLiteral("/id/v1/me")))["id"], "u1");
    EXPECT_EQ(awaitTask(prefixed->apiGet(QStringLiteral("id/v1/me")))["id"], "u1");
    ASSERT_EQ(backend.http().requests().size(), 2);
    EXPECT_EQ(backend.http().requests()[0].path, "/api/v2/id/v1/me");
    EXPECT_EQ(backend.http().requests()[1].path, "/api/v2/id/v1/me");
}

TEST_F(ApiClientTest, UnauthorizedCallsTheSessionOnceAndIsNotRepeated) {
    backend.http().route(
        "GET", "/id/v1/me",
        TestResponse::json(401, {{"error", {{"code", "unauthorized"}, {"message", "Войдите заново."}}}}));
    const ApiException e = apiFailureOf(api->apiGet(QStringLiteral("/id/v1/me")));
    EXPECT_EQ(e.status(), 401);
    EXPECT_EQ(e.code(), QStringLiteral("unauthorized"));
    EXPECT_EQ(e.message(), QStringLiteral("Войдите заново."));
    // The session hears of the 401 once, and the request is not sent again with another token. The
    // caller gets the server's own code and text.
    EXPECT_EQ(kit.session->unauthorizedCalls, 1);
    EXPECT_EQ(backend.http().requests().size(), 1);

    // The hook is not awaited: a controller that never finishes does not hold the failure back.
    class Stuck : public SessionController {
    public:
        QCoro::Task<> handleUnauthorized() override {
            ++calls;
            // Never reports that it is not ready and drops the handle it is given, so nothing
            // resumes this coroutine and the task stays unfinished for good.
            co_await never;
        }
        QCoro::Task<QString> getAccessToken(bool) override { co_return QString(); }
        struct Never {
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        } never;
        int calls = 0;
    };
    auto stuck = std::make_shared<Stuck>();
    ApiClient::Options options;
    options.baseUrl = backend.httpsOrigin();
    options.onUnauthorized = sessionUnauthorizedHook(stuck);
    // The client is built by hand here because its hook has to point at the stuck controller.
    // options.baseUrl is still read on this line, so the move into ApiClient must come last.
    options.httpClient = httpClientForPolicy(kit.pins, options.baseUrl, kit.time);
    options.timers = &kit.time;
    ApiClient hooked(std::move(options));
    // Getting the failure at all is the check: a client that awaited the hook would wait here
    // forever. The count that follows shows that the hook was nevertheless started.
    EXPECT_EQ(apiFailureOf(hooked.apiGet(QStringLiteral("/id/v1/me"))).status(), 401);
    EXPECT_EQ(stuck->calls, 1);
}

TEST_F(ApiClientTest, NoHeadWithinTheTimeoutFailsWithTimeout) {
    TestResponse held = TestResponse::json(200, {{"late", true}});
    held.holdHead = true;
    backend.http().route("GET", "/slow-head", held);
    Watched<Json> call(api->apiGet(QStringLiteral("/slow-head")));
    // Waits until the server has the request, so that the time moved next counts against a call
    // that is really waiting for its answer.
    ASSERT_TRUE(test::spinUntil([&] { return backend.http().requests().size() == 1; }));
    // The limit is 15000 ms: at 14999 the call must still be pending, and one more millisecond
    // ends it. A sloppy limit on either side would show.
    kit.time.advance(14999);
    test::drainEvents();  // what the time moved has run
    EXPECT_FALSE(call.done());
    kit.time.advance(1);
    ASSERT_TRUE(test::spinUntil([&] { return call.done(); }));
    try {
        call.get();
        ADD_FAILURE() << "no timeout";
    } catch (const ApiException& e) {
        // Status 0, because no HTTP answer came; the code tells what happened, and the text comes
        // from the client itself.
        EXPECT_EQ(e.status(), 0);
        EXPECT_EQ(e.code(), QStringLiteral("timeout"));
        EXPECT_EQ(e.message(), QStringLiteral("Сервер не отвечает. Попробуйте ещё раз."));
    }
    backend.http().releaseHeld();
}

TEST_F(ApiClientTest, ABodyThatTricklesOnFailsAtTheCallsTimeLimit) {
    TestResponse slow = TestResponse::json(200, {{"text", std::string(400, 'x')}});
    slow.chunkSize = 50;
    // The head and the first 50 bytes arrive, then nothing more. Bytes already received do not
    // push the limit back, unlike the idle timeout of downloadRanged.
    slow.holdAfterFirstChunk = true;
    backend.http().route("GET", "/slow-body", slow);
    backend.http().route("GET", "/fine", TestResponse::json(200, {{"ok", true}}));
    Watched<Json> call(api->apiGet(QStringLiteral("/slow-body")));
    ASSERT_TRUE(test::spinUntil([&] { return !backend.http().requests().isEmpty(); }));
    // One limit from the start covers the head and the body.
    kit.time.advance(14999);
    test::drainEvents();
    EXPECT_FALSE(call.done());
    kit.time.advance(1);
    ASSERT_TRUE(test::spinUntil([&] { return call.done(); }));
    try {
        call.get();
        ADD_FAILURE() << "a body that never ends was taken";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.code(), QStringLiteral("timeout"));
    }
    backend.http().releaseHeld();
    // A call that ran out of time must leave the client usable, with no half-read answer in the
    // way of the next one.
    EXPECT_EQ(awaitTask(api->apiGet(QStringLiteral("/fine")))["ok"], true) << "the next call works";
}

TEST_F(ApiClientTest, AnAnswerOverItsCapFailsAndTheNextCallWorks) {
    struct Case {
        const char* name;
        qint64 bytes;
        bool raw;
        const char* code;  // empty: taken
    };
    // The first row guards against a cap that is too tight, the others against reading an answer
    // of any length into memory. Raw requests return their body undecoded but are limited as well.
    const Case cases[] = {
        {"a JSON answer just under its cap", 4 * 1024 * 1024 - 64, false, ""},
        {"a 50 MiB JSON answer", 50 * 1024 * 1024, false, "too_large"},
        {"a 50 MiB raw answer", 50 * 1024 * 1024, true, "too_large"},
    };
    backend.http().route("GET", "/fine", TestResponse::json(200, {{"ok", true}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In compact form the wrapper {"text":""} takes 11 characters, so a string of c.bytes - 12
        // gives a body one byte short of c.bytes. The first row therefore stays under 4 MiB.
        TestResponse big = TestResponse::json(200, {{"text", std::string(size_t(c.bytes) - 12, 'z')}});
        backend.http().route(c.raw ? "PUT" : "GET", "/big", big);
        // Turns both endings into one string: the code of the exception, or an empty string when
        // the answer was taken, which is how the table writes success.
        const auto outcome = [&]() -> QString {
            try {
                if (c.raw)
                    awaitTask(api->sendRawRequest("PUT", QStringLiteral("/big"), "x", "application/octet-stream"));
                else
                    awaitTask(api->apiGet(QStringLiteral("/big")));
            } catch (const ApiException& e) {
                return e.code();
            }
            return QString();
        }();
        EXPECT_EQ(outcome, QString::fromLatin1(c.code));
        EXPECT_EQ(awaitTask(api->apiGet(QStringLiteral("/fine")))["ok"], true) << "the next call works";
    }
}

TEST_F(ApiClientTest, CutBodyFailsAsNetwork) {
    TestResponse cut = TestResponse::json(200, {{"text", std::string(1000, 'y')}});
    // The body is over 1000 bytes, but the connection ends after 100. This has to be noticed while
    // reading: decodeApiBody turns truncated JSON into {}, so a cut answer handed to it would look
    // like an empty success.
    cut.cutAfter = 100;
    backend.http().route("GET", "/cut", cut);
    EXPECT_EQ(apiFailureOf(api->apiGet(QStringLiteral("/cut"))).code(), QStringLiteral("network"));
}

TEST_F(ApiClientTest, TokenNeverLeavesTheOrigin) {
    // A second server on its own port is another origin, even though it runs on the same machine.
    test::TestBackend other;
    TestResponse redirect = TestResponse::text(307, "");
    redirect.headers.append({"Location", other.httpsOrigin().resolved(QUrl(QStringLiteral("/steal"))).toEncoded()});
    backend.http().route("GET", "/go", redirect);
    EXPECT_EQ(apiFailureOf(api->apiGet(QStringLiteral("/go"))).code(), QStringLiteral("http_307"));

    // Three ways to name another origin: a full URL, a path that starts with a host once its first
    // slash is dropped, and a URL with another scheme. They fail with the code "network", before
    // anything is sent.
    for (const QString& path : {other.httpsOrigin().toString() + QStringLiteral("steal"),
                                QStringLiteral("///localhost/steal"), QStringLiteral("http://127.0.0.1/steal")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(apiFailureOf(api->apiGet(path)).code(), QStringLiteral("network"));
    }
    // Counts connections, not requests, so even a handshake with the other server would fail the
    // test. The client's own server saw only /go.
    EXPECT_EQ(other.http().connectionCount(), 0);
    EXPECT_EQ(backend.http().requests().size(), 1);
}

TEST_F(ApiClientTest, CloseFailsRequestsInFlightAndLater) {
    TestResponse held = TestResponse::json(200, TestJson::object());
    held.holdHead = true;
    backend.http().route("GET", "/held", held);
    Watched<Json> call(api->apiGet(QStringLiteral("/held")));
    ASSERT_TRUE(test::spinUntil([&] { return backend.http().requests().size() == 1; }));
    // Closing ends the waiting call without any movement of the clock, though the server is still
    // holding its answer.
    api->close();
    ASSERT_TRUE(test::spinUntil([&] { return call.done(); }));
    EXPECT_THROW(call.get(), ApiException);
    EXPECT_EQ(apiFailureOf(api->apiGet(QStringLiteral("/held"))).code(), QStringLiteral("network"));
    // Still one request: the call made after close() failed without reaching the server.
    EXPECT_EQ(backend.http().requests().size(), 1);
    backend.http().releaseHeld();
}

TEST_F(ApiClientTest, RawRequestSendsBytesAndReturnsTheStatus) {
    backend.http().route("PUT", "/media/v1/uploads/m1", TestResponse::text(201, "stored", "text/plain"));
    // The length must be given, because the data starts with a zero byte and would otherwise be
    // read as an empty C string. The six bytes are 00, 01, FF and the letters "png".
    const QByteArray bytes("\x00\x01\xFFpng", 6);
    const RawApiResponse response =
        awaitTask(api->sendRawRequest("PUT", QStringLiteral("/media/v1/uploads/m1"), bytes, "image/png"));
    EXPECT_EQ(response.status, 201);
    EXPECT_EQ(response.body, "stored");
    EXPECT_EQ(response.contentType, "text/plain");
    const auto& r = backend.http().requests().last();
    EXPECT_EQ(r.body, bytes);
    EXPECT_EQ(r.header("content-type"), "image/png");
    EXPECT_EQ(r.header("authorization"), "Bearer tok-1");

    backend.http().route("PUT", "/media/v1/uploads/m2", TestResponse::json(413, {{"error", "too_large"}}));
    const RawApiResponse refused =
        awaitTask(api->sendRawRequest("PUT", QStringLiteral("/media/v1/uploads/m2"), bytes, "image/png"));
    // Unlike apiGet, a raw request returns a refusal as an ordinary result. A caller that wants an
    // exception builds it from the status and the decoded body, as done next.
    EXPECT_EQ(refused.status, 413);
    EXPECT_EQ(api->apiExceptionFromResponse(refused.status, decodeApiBody(refused.body)).code(),
              QStringLiteral("too_large"));
}

TEST_F(ApiClientTest, RangedDownloadTable) {
    QByteArray file;
    for (int i = 0; i < 5000; ++i) file.append(char('a' + i % 26));
    qint64 shift = 0;
    bool ignoreRange = false;
    // One handler serves all rows. It reads shift and ignoreRange by reference when a request
    // comes in, so the loop must set both before it starts the call.
    backend.http().route("GET", "/media/v1/files/f1", [&](const test::RecordedRequest& request) {
        if (ignoreRange) return TestResponse::text(200, file, "application/octet-stream");
        return TestResponse::rangedFile(request, file, shift);
    });
    struct Case {
        const char* name;
        qsizetype have;
        qint64 shift;
        bool ignoreRange;
        std::optional<qint64> expectedSize;
        const char* code;  // nullptr: the buffer ends as the whole file
        const char* range;
    };
    // The buffer's size decides the range: 1200 bytes ask for "bytes=1200-", an empty buffer sends
    // no Range. A 200 answer to a ranged request starts the buffer over, otherwise it would end
    // with 6200 bytes. With all 5000 bytes present the server answers 416, which counts as success
    // only if the expected size confirms that the file is complete; without that size it stays an
    // error.
    const Case cases[] = {
        {"fresh", 0, 0, false, file.size(), nullptr, ""},
        {"resume appends", 1200, 0, false, file.size(), nullptr, "bytes=1200-"},
        {"full answer restarts", 1200, 0, true, file.size(), nullptr, "bytes=1200-"},
        {"206 from another offset", 1200, -3, false, file.size(), "bad_response", "bytes=1200-"},
        {"more than declared", 0, 0, false, file.size() - 1, "bad_file", ""},
        {"complete file answered 416", file.size(), 0, false, file.size(), nullptr, "bytes=5000-"},
        {"416 on a partial buffer", file.size(), 0, false, std::nullopt, "http_416", "bytes=5000-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shift = c.shift;
        ignoreRange = c.ignoreRange;
        auto buffer = std::make_shared<QByteArray>(file.left(c.have));
        // Starts at -1, which is not a possible byte count, so a callback that never ran cannot
        // pass for progress.
        qint64 lastProgress = -1;
        ApiDownloadOptions options;
        options.expectedSize = c.expectedSize;
        options.onProgress = [&](qint64 received, std::optional<qint64>) { lastProgress = received; };
        Watched<void> call(api->downloadRanged(QStringLiteral("/media/v1/files/f1"), buffer, options));
        ASSERT_TRUE(test::spinUntil([&] { return call.done(); }));
        EXPECT_EQ(backend.http().requests().last().header("range"), QByteArray(c.range));
        EXPECT_EQ(backend.http().requests().last().header("accept"), "application/octet-stream");
        if (!c.code) {
            EXPECT_NO_THROW(call.get());
            EXPECT_TRUE(*buffer == file);
            // With the complete file already in the buffer there is nothing to receive, so
            // progress is not checked. In the other rows it counts the bytes held before as well:
            // a resume from 1200 must report 5000 at the end, not 3800.
            if (c.have < file.size()) {
                EXPECT_EQ(lastProgress, file.size());
            }
            continue;
        }
        try {
            call.get();
            ADD_FAILURE() << "downloaded";
        } catch (const ApiException& e) {
            EXPECT_EQ(e.code(), QString::fromUtf8(c.code));
        }
        EXPECT_LE(buffer->size(), file.size());
        // What remains must be a prefix of the file, or a later resume from the buffer's size
        // would join bytes that do not belong together.
        EXPECT_TRUE(file.startsWith(*buffer)) << "a failed download never corrupts what it has";
    }
}

TEST_F(ApiClientTest, DownloadCancelAndIdleTimeoutKeepTheBytesSoFar) {
    const QByteArray file(4000, 'z');
    TestResponse stalled = TestResponse::text(200, file, "application/octet-stream");
    stalled.chunkSize = 1000;
    stalled.holdAfterFirstChunk = true;
    backend.http().route("GET", "/media/v1/files/f2", stalled);

    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "idle");
        auto buffer = std::make_shared<QByteArray>();
        ApiDownloadOptions options;
        options.cancel = std::make_shared<ApiCancel>();
        options.idleTimeoutMs = 30000;
        Watched<void> call(api->downloadRanged(QStringLiteral("/media/v1/files/f2"), buffer, options));
        // Waits for the first 1000 of 4000 bytes, so that both ways of stopping have something to
        // keep. The server then holds the rest, and only the cancel or the clock can end the call.
        ASSERT_TRUE(test::spinUntil([&] { return buffer->size() == 1000; }));
        if (cancel)
            options.cancel->cancel();
        else
            kit.time.advance(30000);
        ASSERT_TRUE(test::spinUntil([&] { return call.done(); }));
        try {
            call.get();
            ADD_FAILURE() << "finished";
        } catch (const ApiException& e) {
            EXPECT_EQ(e.code(), cancel ? QStringLiteral("cancelled") : QStringLiteral("timeout"));
            if (cancel) {
                EXPECT_EQ(e.message(), QStringLiteral("Загрузка отменена."));
            }
        }
        // The bytes stay in the caller's buffer, so another downloadRanged with it could ask for
        // the rest from 1000.
        EXPECT_EQ(buffer->size(), 1000);
        backend.http().releaseHeld();
    }
}

TEST_F(ApiClientTest, EventStreamPost) {
    // Mixes the three line ends that event streams allow: CRLF, LF and CR. A line starting with a
    // colon is a comment, two data lines are joined with a line break, and a blank line completes
    // an event. The last event has no blank line after it, so it must be dropped when the stream
    // ends.
    const QByteArray stream =
        ": comment\r\nevent: delta\r\ndata: При\r\n\r\n"
        "event: proposal\ndata: {\"a\":1}\ndata: {\"b\":2}\nid: 7\n\n"
        "data: last\r\r"
        "event: dropped\ndata: unfinished";
    TestResponse events = TestResponse::text(200, stream, "text/event-stream");
    events.chunkSize = 3;  // splits letters and line ends across pieces
    backend.http().route("POST", "/brain/v1/assist", events);
    auto assistant = kit.client(backend.httpsOrigin(), 45000);
    std::unique_ptr<ApiEventStream> reader =
        awaitTask(assistant->postEventStream(QStringLiteral("/brain/v1/assist"), Json{{"text", "привет"}}));
    EXPECT_EQ(backend.http().requests().last().header("accept"), "text/event-stream");
    QList<ServerSentEvent> got;
    while (auto event = awaitTask(reader->next())) got.append(*event);
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0], (ServerSentEvent{QStringLiteral("delta"), QStringLiteral("При"), QString()}));
    EXPECT_EQ(got[1], (ServerSentEvent{QStringLiteral("proposal"), QStringLiteral("{\"a\":1}\n{\"b\":2}"),
                                       QStringLiteral("7")}));
    // With no event line the type is "message", and the id 7 of the event before it carries over.
    // The first event came before any id, so its id is empty.
    EXPECT_EQ(got[2], (ServerSentEvent{QStringLiteral("message"), QStringLiteral("last"), QStringLiteral("7")}));

    backend.http().route("POST", "/brain/v1/assist", TestResponse::json(503, {{"error", "busy"}}));
    // An error status fails the opening call itself, so the caller gets no reader, and the body is
    // read as an ordinary JSON error.
    EXPECT_EQ(apiFailureOf(assistant->postEventStream(QStringLiteral("/brain/v1/assist"))).code(),
              QStringLiteral("busy"));
}

TEST(ApiClients, ServiceTable) {
    ApiClientContext context;
    context.config = ServerConfig::fromOrigin(QStringLiteral("https://api.orvel.example:8081"));
    // The clients are only built and asked for their settings, so an HTTP client that refuses to
    // send is enough.
    context.httpClientFor = [](const QUrl&) { return std::make_unique<RefusingHttpClient>(); };
    const auto check = [](const std::unique_ptr<ApiClient>& client, const char* base, qint64 timeout) {
        ASSERT_TRUE(client) << base;
        EXPECT_EQ(client->baseUrl().toString(), QString::fromUtf8(base));
        EXPECT_EQ(client->timeoutMs(), timeout);
    };
    // Messages need to know the user and device, so without an identity the factory returns null.
    // The main client is available even then.
    EXPECT_FALSE(createMessagesApiClient(context)) << "needs an identity";
    check(createMainApiClient(context), "https://api.orvel.example:8081/", 15000);

    context.identity = Identity{QStringLiteral("u1"), QStringLiteral("d1")};
    check(createMainApiClient(context), "https://api.orvel.example:8081/", 15000);
    // The origin's port 8081 is swapped for the port of each service, while main and assistant
    // stay on 8081. Messages and media share 8082 but differ in time limit: 15 seconds against 5
    // minutes.
    check(createMessagesApiClient(context), "https://api.orvel.example:8082/", 15000);
    check(createMediaApiClient(context), "https://api.orvel.example:8082/", 300000);
    check(createAssistantApiClient(context), "https://api.orvel.example:8081/", 45000);
    check(createBookingsApiClient(context), "https://api.orvel.example:8085/", 15000);
    check(createCatalogApiClient(context), "https://api.orvel.example:8084/", 15000);

    // The identity is still set, so these nulls come from the missing server address alone.
    context.config = ServerConfig{};
    EXPECT_FALSE(createMainApiClient(context));
    EXPECT_FALSE(createAssistantApiClient(context));
    EXPECT_FALSE(createCatalogApiClient(context));
}

}  // namespace
}  // namespace orvel::data
