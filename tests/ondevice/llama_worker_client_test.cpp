/*
 * Drives LlamaWorkerClient against a scripted worker in the same thread, with a clock moved by
 * hand, so request order, failures and time limits are checked without a process or a model. A
 * request records its message and suspends; reply() queues an answer and resumes the request that
 * has waited longest. The tests call drainEvents() after each reply or clock step, so that the
 * client's coroutines run on to their next wait before anything is checked.
 */
#include <gtest/gtest.h>

#include <coroutine>
#include <deque>

#include "ondevice/runtime/LlamaWorkerClient.h"
#include "support/AwaitTask.h"
#include "support/FakeTime.h"

namespace orvel::ondevice {
using orvel::test::drainEvents;
using orvel::test::FakeTime;
using orvel::test::Watched;
using json = nlohmann::json;

namespace {

// A worker whose replies the test gives by hand, in order.
class ScriptedWorker : public WorkerConnection {
public:
    std::vector<json> received;
    bool isAlive = true;

    // The message is recorded before the coroutine suspends, so a test can see what was sent while
    // the answer is still due. It is taken by value because the coroutine lives on after the
    // caller's expression has ended.
    QCoro::Task<json> request(json message) override {
        received.push_back(message);
        Waiter waiter{this};
        co_await waiter;
        // kill() resumes waiting requests without queueing an answer, so this check must come
        // before replies_.front(), which would otherwise read an empty queue.
        if (!isAlive) throw OnDeviceError(QStringLiteral("worker_lost"));
        json reply = std::move(replies_.front());
        replies_.pop_front();
        co_return reply;
    }
    void kill() override {
        // Cleared before the waiters are resumed, because each of them looks at it as soon as it
        // runs.
        isAlive = false;
        while (!waiting_.empty()) resumeFirst();
    }
    bool alive() const override { return isAlive; }

    int pending() const { return int(waiting_.size()); }
    void reply(json answer) {
        // The answer is queued first, since the resumed request takes it inside this very call. A
        // request must already be waiting: resumeFirst() reads the front of waiting_ unchecked.
        replies_.push_back(std::move(answer));
        resumeFirst();
    }

private:
    // Suspends each time and leaves its handle with the worker, so a request goes on only through
    // reply() or kill().
    struct Waiter {
        ScriptedWorker* worker;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { worker->waiting_.push_back(h); }
        void await_resume() const noexcept {}
    };
    void resumeFirst() {
        auto h = waiting_.front();
        // Removed before it is resumed, because the resumed code may send another request and add
        // to this queue.
        waiting_.pop_front();
        h.resume();
    }
    std::deque<std::coroutine_handle<>> waiting_;
    std::deque<json> replies_;
};

// A complete, well-formed answer to a generation; the malformed case starts from it and spoils one
// field.
json genReply(const std::string& text) {
    return {{"text", text}, {"pt", 3}, {"ot", 1}, {"ms", 1}, {"pms", 1}, {"cached", 0}, {"limit", false}};
}

class FakeWorkerClient : public ::testing::Test {
protected:
    FakeWorkerClient()
        : client(
              QStringLiteral("/lib"), [this] { return launch(); }, time) {}
    // Keeps its own reference to each worker, so a test can still read the messages and the alive
    // flag after the client has let the worker go.
    std::shared_ptr<WorkerConnection> launch() {
        workers.push_back(std::make_shared<ScriptedWorker>());
        return workers.back();
    }
    // Brings the client to the loaded state with one answered request, so received[0] is the load
    // and a test's own requests start at index 1. A failed ASSERT leaves only this helper, not the
    // test that called it.
    void loadModel() {
        Watched<void> loading(client.load(QStringLiteral("/m.gguf"), PromptFormat::gemma, std::nullopt, {1024, 512}));
        drainEvents();
        ASSERT_EQ(workers.size(), 1u);
        workers[0]->reply({{"ok", true}});
        drainEvents();
        ASSERT_TRUE(loading.done());
        loading.get();
    }
    GenerationRequest request(const char* user) {
        return {QStringLiteral("S"), QString::fromUtf8(user), std::nullopt, 8};
    }

    // The clock and the worker list come before the client because the client uses both; members
    // are destroyed in reverse order, so the client goes first.
    FakeTime time;
    std::vector<std::shared_ptr<ScriptedWorker>> workers;
    LlamaWorkerClient client;
};

TEST_F(FakeWorkerClient, NothingIsSentBeforeALoadAndAnAdapterIsRefused) {
    // Without a model a generation fails while a warm-up ends quietly. The refused adapter must
    // not start a worker either, which the empty list at the end proves.
    Watched<GenerationResult> early(client.generate(request("a")));
    Watched<void> warm(client.warm(QStringLiteral("S")));
    Watched<void> adapter(client.load(QStringLiteral("/m"), PromptFormat::gemma, QStringLiteral("/a"), {}));
    drainEvents();
    EXPECT_TRUE(warm.done());
    EXPECT_FALSE(warm.failed());
    try {
        early.get();
        FAIL();
    } catch (const OnDeviceError& error) {
        EXPECT_EQ(error.toString(), QStringLiteral("OnDeviceError(not_loaded)"));
    }
    EXPECT_TRUE(adapter.failed());
    EXPECT_TRUE(workers.empty());
}

TEST_F(FakeWorkerClient, TheLoadRequestCarriesTheModelAndOptions) {
    loadModel();
    const json& load = workers[0]->received.at(0);
    EXPECT_EQ(load["op"], "load");
    EXPECT_EQ(load["lib"], "/lib");
    EXPECT_EQ(load["model"], "/m.gguf");
    EXPECT_EQ(load["ctx"], 1024);
    EXPECT_EQ(load["batch"], 512);
    EXPECT_EQ(load["threads"], client.threads());
    EXPECT_TRUE(client.isLoaded());
}

TEST_F(FakeWorkerClient, RequestsReachTheWorkerOneAtATimeInCallOrder) {
    loadModel();
    ScriptedWorker& worker = *workers[0];
    Watched<GenerationResult> first(client.generate(request("one")));
    Watched<GenerationResult> second(client.generate(request("two")));
    drainEvents();
    // Two messages are the load and the first generation; the second one waits in the client until
    // the first is settled.
    ASSERT_EQ(worker.received.size(), 2u);
    // The user's text between its two markers (U+E000, U+E001).
    EXPECT_EQ(worker.received[1]["prompt"],
              "<start_of_turn>user\nS\n\n\xEE\x80\x80one\xEE\x80\x81<end_of_turn>\n<start_of_turn>model\n");
    EXPECT_EQ(worker.received[1]["prefix"], "<start_of_turn>user\nS\n\n");
    // An error reply settles only the request it answers, and the queue moves on to the next.
    worker.reply({{"error", "context_overflow"}, {"msg", "подсказка"}});
    drainEvents();
    EXPECT_TRUE(first.failed());
    ASSERT_EQ(worker.received.size(), 3u);
    EXPECT_EQ(worker.received[2]["prompt"],
              "<start_of_turn>user\nS\n\n\xEE\x80\x80two\xEE\x80\x81<end_of_turn>\n<start_of_turn>model\n");
    worker.reply(genReply("два"));
    drainEvents();
    EXPECT_EQ(second.get().text, QStringLiteral("два"));
}

TEST_F(FakeWorkerClient, FreeLetsTheQueueDrainThenEndsTheWorker) {
    loadModel();
    ScriptedWorker& worker = *workers[0];
    Watched<GenerationResult> first(client.generate(request("one")));
    Watched<GenerationResult> second(client.generate(request("two")));
    Watched<void> freeing(client.free());
    drainEvents();
    // The client counts as unloaded as soon as free is called, yet the two generations queued
    // before it still run and get their answers.
    EXPECT_FALSE(client.isLoaded());
    worker.reply(genReply("1"));
    drainEvents();
    worker.reply(genReply("2"));
    drainEvents();
    EXPECT_EQ(second.get().text, QStringLiteral("2"));
    EXPECT_EQ(worker.received.back()["op"], "free");
    worker.reply({{"ok", true}});
    drainEvents();
    EXPECT_TRUE(freeing.done());
    EXPECT_FALSE(freeing.failed());
    EXPECT_FALSE(worker.alive());
}

TEST_F(FakeWorkerClient, AWorkerThatDoesNotAnswerFreeIsEndedAfterFiveSeconds) {
    loadModel();
    Watched<void> freeing(client.free());
    drainEvents();
    // The clock stops one millisecond short of the limit, then takes that last step, so both sides
    // of the bound are checked.
    time.advance(4999);
    drainEvents();
    EXPECT_FALSE(freeing.done());
    time.advance(1);
    drainEvents();
    EXPECT_TRUE(freeing.failed());
    EXPECT_FALSE(workers[0]->alive());
}

TEST_F(FakeWorkerClient, FreeDuringALoadReleasesTheModelOnceLoaded) {
    Watched<void> loading(client.load(QStringLiteral("/m.gguf"), PromptFormat::gemma, std::nullopt, {}));
    drainEvents();
    Watched<void> freeing(client.free());
    drainEvents();
    // Only the load is answered. The worker's ok does not save it: the load fails because a free
    // came in meanwhile, and the free completes without an answer of its own.
    workers[0]->reply({{"ok", true}});
    drainEvents();
    EXPECT_TRUE(loading.failed());
    EXPECT_TRUE(freeing.done());
    EXPECT_FALSE(client.isLoaded());
    EXPECT_FALSE(workers[0]->alive());
}

TEST_F(FakeWorkerClient, AMalformedReplyFailsOnlyItsRequest) {
    loadModel();
    Watched<GenerationResult> bad(client.generate(request("a")));
    Watched<GenerationResult> good(client.generate(request("b")));
    drainEvents();
    json reply = genReply("x");
    // Still valid JSON, but with text where a number belongs. The error surfaces as
    // std::invalid_argument from this request, and the same worker goes on to serve the next one.
    reply["pt"] = "three";
    workers[0]->reply(reply);
    drainEvents();
    workers[0]->reply(genReply("ok"));
    drainEvents();
    EXPECT_THROW(bad.get(), std::invalid_argument);
    EXPECT_EQ(good.get().text, QStringLiteral("ok"));
}

}  // namespace

}  // namespace orvel::ondevice
