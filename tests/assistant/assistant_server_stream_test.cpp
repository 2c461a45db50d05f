/*
 * Checks how the server answerer turns a stream of events into a reply, and what it remembers
 * between questions. An ask sends the stored history with the new text, gathers text from delta
 * events, and builds the card from proposal or redflag events. A successful ask adds the user's
 * and the assistant's messages to the history, while a failed one adds nothing. Asks within one
 * test therefore build on each other, and their order matters.
 */
#include <gtest/gtest.h>

#include "AssistantTesting.h"
#include "assistant/chain/ServerAssistantBackend.h"
#include "data/NetFixture.h"
#include "support/QtPrinters.h"

namespace orvel::assistant {
namespace {

using orvel::test::apiFailureOf;
using orvel::test::awaitTask;
using orvel::test::TestResponse;
using orvel::test::Watched;
using test::Json;

// Writes events in the text/event-stream form, where a blank line ends each event. An empty name
// leaves out the "event:" line and so makes an unnamed event.
QByteArray sse(std::initializer_list<std::pair<const char*, const char*>> events) {
    QByteArray out;
    for (const auto& [name, data] : events) {
        if (*name) out += QByteArray("event: ") + name + "\n";
        out += QByteArray("data: ") + data + "\n\n";
    }
    return out;
}

// The server answerer over a real client against the TLS test backend.
class ServerStream : public ::testing::Test {
protected:
    orvel::test::TestBackend backend;
    orvel::test::ClientKit kit;
    // Shared, because the answerer's lambda below keeps its own copy of the pointer and must not
    // outlive the client.
    std::shared_ptr<data::ApiClient> client{kit.client(backend.httpsOrigin(), 45000)};
    QStringList memory;
    // The second lambda reads `memory` at the time of the ask, so a test can change the facts
    // between questions. It also checks the two numbers the answerer passes along.
    std::shared_ptr<ServerAssistantBackend> server = std::make_shared<ServerAssistantBackend>(
        [client = client](QString path, Json body) { return client->postEventStream(path, std::move(body)); },
        [this](const QString&, int chars, int items) {
            EXPECT_EQ(chars, 1800);
            EXPECT_EQ(items, 12);
            return memory;
        });

    void answerWith(const QByteArray& body, int chunkSize = 0) {
        TestResponse response = TestResponse::text(200, body, "text/event-stream");
        response.chunkSize = chunkSize;
        backend.http().route("POST", "/brain/v1/assist", response);
    }
    Json lastBody() { return Json::parse(backend.http().requests().last().body.toStdString()); }
};

TEST_F(ServerStream, BodyInKeyOrderAndTwentyMessages) {
    answerWith(sse({{"delta", R"({"text":"Ок"})"}}));
    memory = {QStringLiteral("Я живу в Казани")};
    // The spaces around the text are kept in the message that is sent, as the body below shows.
    EXPECT_EQ(awaitTask(server->ask(QStringLiteral(" привет "))).text, QStringLiteral("Ок"));
    const orvel::test::RecordedRequest& first = backend.http().requests().last();
    EXPECT_EQ(first.path, "/brain/v1/assist");
    EXPECT_EQ(first.header("accept"), "text/event-stream");
    EXPECT_EQ(first.header("authorization"), "Bearer tok-1");
    EXPECT_EQ(lastBody().dump(), R"({"task":"assistant_chat","messages":[{"role":"user","text":" привет "}],)"
                                 R"("memory":["Я живу в Казани"],"context":{"lang":"ru"}})");

    memory.clear();
    // The ask above plus these nine make 10 turns, which is 20 stored messages.
    for (int i = 1; i < 10; ++i) awaitTask(server->ask(QStringLiteral("запрос %1").arg(i)));
    EXPECT_EQ(server->history().size(), 20);
    // With the new text there are 21 messages, so the oldest is dropped and the list starts with
    // an assistant reply. Index 18 is the latest reply and index 19 the new text, cut from 9000
    // characters to 8000.
    awaitTask(server->ask(QString(9000, QLatin1Char('x'))));
    const Json body = lastBody();
    EXPECT_FALSE(body.contains("memory")) << "no facts, no key";
    ASSERT_EQ(body["messages"].size(), 20u);
    EXPECT_EQ(body["messages"][0]["text"], "Ок") << "the oldest turn's user map dropped";
    EXPECT_EQ(body["messages"][18]["text"], "Ок");
    EXPECT_EQ(body["messages"][19]["text"].get<std::string>().size(), 8000u);
    EXPECT_EQ(server->history().size(), 20);
    EXPECT_EQ(server->history().back(),
              (ServerAssistantBackend::Message{QStringLiteral("assistant"), QStringLiteral("Ок")}));
}

TEST_F(ServerStream, EventsMakeTheReply) {
    // Only "При", "вет", "не JSON" and "!" reach the reply: delta data that is not JSON counts as
    // plain text, while empty text, a number and the unnamed event add nothing. Chunks of five
    // bytes can split a line or a two-byte Cyrillic letter, so the pieces must be joined before
    // they are decoded.
    answerWith(sse({{"delta", R"({"text":"При"})"},
                    {"delta", R"({"text":"вет"})"},
                    {"delta", R"({"text":""})"},
                    {"delta", R"({"text":5})"},
                    {"", R"({"text":"без имени"})"},
                    {"delta", "не JSON"},
                    {"proposal", R"({"intent":{"intent":"message.send","slots":{}},"confirm_id":"c1"})"},
                    {"proposal", R"({"intent":{"slots":{}}})"}}) +
                   "event: delta\ndata: {\"text\":\ndata: \"!\"}\n\n",  // two data lines, one JSON value
               5);
    const AssistantReply reply = awaitTask(server->ask(QStringLiteral("напиши Маше")));
    EXPECT_EQ(reply.text, QStringLiteral("Приветне JSON!"));
    ASSERT_TRUE(reply.card);
    EXPECT_EQ(reply.card->title, QStringLiteral("Сообщение"));
    // The "!" arrives after the proposal but still appears in the card, so the body is filled from
    // the finished text.
    EXPECT_EQ(reply.card->body, QStringLiteral("Приветне JSON!"));
    EXPECT_EQ(reply.card->actions.at(0).confirmId, QStringLiteral("c1")) << "the bad proposal is ignored";

    // The fenced JSON block is cut out of the visible text, which leaves only "Готово.".
    answerWith(sse({{"delta", R"({"text":"Готово.\n```json\n{\"intent\":\"x\"}\n```"})"},
                    {"proposal", R"({"intent":{"intent":"booking.create","slots":{"time":"19:30"}}})"},
                    {"redflag", R"({"call":"103","reply":"Звоните"})"}}));
    const AssistantReply urgent = awaitTask(server->ask(QStringLiteral("болит сердце")));
    EXPECT_EQ(urgent.text, QStringLiteral("Готово."));
    ASSERT_TRUE(urgent.card);
    EXPECT_EQ(urgent.card->kind, QStringLiteral("redflag")) << "a red flag wins over a proposal";
    EXPECT_EQ(urgent.card->nums.at(0).l, QStringLiteral("Скорая"));

    answerWith(sse({{"ping", "{}"}}));
    const AssistantReply empty = awaitTask(server->ask(QStringLiteral("?")));
    EXPECT_EQ(empty.text, QStringLiteral("Не понял. Скажите по-другому?"));
    EXPECT_FALSE(empty.card);
    // The user sees a fallback line, but the history stores "…" for a reply with no text, so the
    // turn still has both its messages.
    EXPECT_EQ(server->history().back().text, QStringLiteral("…"));
}

TEST_F(ServerStream, FailuresLeaveTheHistory) {
    backend.http().route("POST", "/brain/v1/assist",
                         TestResponse::json(401, {{"error", {{"code", "unauthorized"}, {"message", "нет"}}}}));
    EXPECT_EQ(apiFailureOf(server->ask(QStringLiteral("a"))).status(), 401);
    EXPECT_EQ(kit.session->unauthorizedCalls, 1) << "one refresh, and the request is not repeated";
    EXPECT_EQ(backend.http().requestsTo("/brain/v1/assist").size(), 1);

    // A confirm_id of the wrong type fails the whole ask, even though a delta came first. This
    // differs from a proposal without an intent name, which is merely skipped.
    answerWith(sse({{"delta", R"({"text":"a"})"}, {"proposal", R"({"intent":{"intent":"x"},"confirm_id":5})"}}));
    EXPECT_EQ(apiFailureOf(server->ask(QStringLiteral("b"))).code(), QStringLiteral("bad_response"));

    // The byte 0xff cannot occur in UTF-8. The ask fails although the event is unnamed and its
    // text would otherwise be ignored.
    answerWith(QByteArray("data: {\"text\":\"\xff\"}\n\n"));
    EXPECT_EQ(apiFailureOf(server->ask(QStringLiteral("c"))).code(), QStringLiteral("bad_response"));
    // The three questions above all failed, so not even their user messages may remain.
    EXPECT_TRUE(server->history().isEmpty());
}

TEST_F(ServerStream, DeltasShowAsTheyArrive) {
    const QByteArray first = sse({{"delta", R"({"text":"Сначала "})"}});
    TestResponse response =
        TestResponse::text(200, first + sse({{"delta", R"({"text":"потом"})"}}), "text/event-stream");
    // A chunk exactly as long as the first event puts the pause between two whole events, so one
    // delta can be shown while the other is held back.
    response.chunkSize = int(first.size());
    response.holdAfterFirstChunk = true;
    backend.http().route("POST", "/brain/v1/assist", response);

    QStringList shown;
    // The callback receives all the text so far and not just the newest piece, which is why the
    // last value shown equals the full reply.
    Watched<AssistantReply> reply(server->ask(QStringLiteral("расскажи"), [&](const QString& so) { shown << so; }));
    ASSERT_TRUE(orvel::test::spinUntil([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Сначала ")});
    EXPECT_FALSE(reply.done()) << "the rest of the stream is still held";
    backend.http().releaseHeld();
    ASSERT_TRUE(orvel::test::spinUntil([&] { return reply.done(); }));
    EXPECT_EQ(reply.get().text, QStringLiteral("Сначала потом"));
    EXPECT_EQ(shown.last(), QStringLiteral("Сначала потом"));
}

}  // namespace
}  // namespace orvel::assistant
