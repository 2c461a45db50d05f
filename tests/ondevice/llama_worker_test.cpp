/*
 * Runs worker processes at two levels: raw JSON requests over a WorkerConnection, which show
 * counters such as cached and pt, and LlamaWorkerClient above it, which adds restarts, time limits
 * and the count of lost workers. A worker must be sent a load before it can generate. Waits on a
 * process are bounded in real time, while the client's own limits follow FakeTime where a test
 * passes one. The hang and crash cases start the same worker program with a test-mode argument.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "ondevice/runtime/ChatPrompt.h"
#include "ondevice/runtime/JsonGrammar.h"
#include "ondevice/runtime/LlamaBindings.h"
#include "ondevice/runtime/LlamaWorkerClient.h"
#include "ondevice/runtime/WorkerConnection.h"
#include "support/AwaitTask.h"
#include "support/BuildPaths.h"
#include "support/FakeTime.h"

namespace orvel::ondevice {
using orvel::test::awaitTask;
using json = nlohmann::json;

// The real llama.cpp beside the test program, the real worker process and the tiny model, whose
// greedy answer to any chat prompt is "OK" and, under the JSON grammar, {"k":1}.
namespace {

QString programDir() { return QCoreApplication::applicationDirPath(); }

// Blocks until the reply is there or the wait runs out. An error reported by the worker arrives as
// an ordinary reply with an "error" field, so tests compare it like other JSON.
json ask(WorkerConnection& worker, json request) { return awaitTask(worker.request(std::move(request)), 20000); }

// The context is small on purpose of the capacity cases: this model takes about one token per
// byte, so 256 tokens are soon used up.
json loadRequest(const QString& model, int ctx = 256) {
    return {{"op", "load"},
            {"lib", programDir().toStdString()},
            {"model", model.toStdString()},
            {"ctx", ctx},
            {"batch", 64},
            {"threads", 2}};
}

// A prefix or grammar left out is sent as JSON null. Without a prefix the worker reuses no state
// and reports cached as 0, even if the prompt begins with a warmed text.
json genRequest(const std::string& prompt, int max, json prefix = nullptr, json grammar = nullptr) {
    return {{"op", "gen"}, {"prompt", prompt}, {"prefix", prefix}, {"grammar", grammar}, {"max", max}};
}

// The process ends some time after its reply to free, so its death has to be waited for, not
// checked once.
bool spinUntilDead(const WorkerConnection& worker) {
    return orvel::test::spinUntil([&] { return !worker.alive(); }, 10000);
}

// Turns the expected failure into a value whose code can be compared. Other exception types pass
// through and fail the test; a task that succeeds records a failure and returns the code "none",
// so the caller's comparison still runs.
template <typename T>
OnDeviceError failureOf(QCoro::Task<T> task) {
    try {
        awaitTask(std::move(task), 20000);
    } catch (const OnDeviceError& error) {
        return error;
    }
    ADD_FAILURE() << "no OnDeviceError";
    return OnDeviceError(QStringLiteral("none"));
}

class RealWorker : public ::testing::Test {
protected:
    // The first call makes a launcher for the folder, and the second starts a new process with it.
    std::shared_ptr<WorkerConnection> start() { return workerProcessLauncher(programDir())(); }
    GenerationRequest chat(int max, bool grammar = false) {
        return {QStringLiteral("Отвечай коротко."), QStringLiteral("Привет"),
                grammar ? std::optional(jsonObjectGrammar()) : std::nullopt, max};
    }
    const QString model = orvel::test::besideTestProgram(ORVEL_TINY_MODEL);
};

TEST_F(RealWorker, TheLibrarysContextParametersHaveTheAcceptedLayout) {
    // The library is opened in the test process itself, so its default parameters can be read
    // without a worker in between.
    const LlamaBindings bindings = loadLlamaLibrary(programDir().toStdString());
    EXPECT_NE(bindings.backendLoadAllFromPath, nullptr);
    EXPECT_NE(bindings.memorySeqRm, nullptr);
    // The pinned release has the second of the two known layouts.
    EXPECT_EQ(probeContextParamsLayout(bindings.contextDefaultParams()), std::optional<std::size_t>(28));
}

TEST_F(RealWorker, GeneratesTheModelsGreedyAnswerAndReusesThePrefixState) {
    auto worker = start();
    EXPECT_EQ(ask(*worker, loadRequest(model)), json({{"ok", true}}));
    const std::string prefix = promptPrefix(PromptFormat::chatmlNoThink, QStringLiteral("S")).toStdString();
    const std::string prompt =
        formatChatPrompt(PromptFormat::chatmlNoThink, QStringLiteral("S"), QStringLiteral("U")).toStdString();

    const json warm = ask(*worker, {{"op", "warm"}, {"prefix", prefix}});
    EXPECT_EQ(warm["ok"], true);
    // Warming the same prefix again finds its state already kept, so no decoding time is reported.
    EXPECT_EQ(ask(*worker, {{"op", "warm"}, {"prefix", prefix}})["ms"], 0);

    const json first = ask(*worker, genRequest(prompt, 16, prefix));
    EXPECT_EQ(first["text"], "OK");
    EXPECT_EQ(first["limit"], false);
    // One token per letter of "OK". The run ended by itself well before 16 tokens, so limit is
    // false, and the end is not counted as output.
    EXPECT_EQ(first["ot"], 2);
    // BOS and one token per byte of the prefix.
    EXPECT_EQ(first["cached"], prefix.size() + 1);
    // The two markers around the user's text (three bytes each) are no tokens.
    EXPECT_EQ(first["pt"], prompt.size() + 1 - 6);
    const json again = ask(*worker, genRequest(prompt, 16, prefix));
    // The count stays at the prefix although the whole prompt was just decoded: only the prefix
    // state is reused, not the user's part.
    EXPECT_EQ(again["cached"], prefix.size() + 1);
    EXPECT_EQ(again["text"], "OK");

    // A maximum of zero is a valid request: it gives no text and counts as having reached the
    // limit.
    const json none = ask(*worker, genRequest(prompt, 0));
    EXPECT_EQ(none["text"], "");
    EXPECT_EQ(none["ot"], 0);
    EXPECT_EQ(none["limit"], true);
    EXPECT_EQ(none["cached"], 0);

    // This prompt makes the model go on without an end, so the maximum cuts it at five one-byte
    // tokens.
    const json cut = ask(*worker, genRequest("xy", 5));
    EXPECT_EQ(cut["text"], "xyxyx");
    EXPECT_EQ(cut["limit"], true);

    EXPECT_EQ(ask(*worker, {{"op", "reset"}}), json({{"error", "generate_failed"}, {"msg", "неизвестная команда"}}));
    // The worker answers this request although the one before was refused, so an unknown command
    // does not end it. After free it exits by itself.
    EXPECT_EQ(ask(*worker, {{"op", "free"}}), json({{"ok", true}}));
    EXPECT_TRUE(spinUntilDead(*worker));
}

// A request with the saved prefix keeps the prefix's cells and drops the earlier request's tail:
// a tail left behind would fill the context within a few requests.
TEST_F(RealWorker, RequestsWithTheSavedPrefixDropTheEarlierTail) {
    auto worker = start();
    ask(*worker, loadRequest(model, 256));
    // Each prompt takes 1 + 40 + 20 = 61 tokens and its answer 30 more, which fits in 256. If the
    // roughly 50 tokens after the prefix stayed each time, the fifth round would pass the context:
    // 41 + 5 * 50 = 291.
    const std::string prefix(40, 's');
    const std::string prompt = prefix + std::string(20, 'x');
    std::string answer;
    // The model alternates the two letters; the prompt ends in x, so the answer starts with y.
    for (int i = 0; i < 30; ++i) answer += i % 2 ? 'x' : 'y';
    ASSERT_EQ(ask(*worker, {{"op", "warm"}, {"prefix", prefix}})["ok"], true);
    for (int round = 0; round < 12; ++round) {
        const json reply = ask(*worker, genRequest(prompt, 30, prefix));
        ASSERT_EQ(reply["text"], answer) << "round " << round << ": " << reply.dump();
        EXPECT_EQ(reply["cached"], prefix.size() + 1);
    }
    // A request without the prefix clears the memory; the next one restores the saved state.
    EXPECT_EQ(ask(*worker, genRequest("xy", 2))["cached"], 0);
    const json restored = ask(*worker, genRequest(prompt, 30, prefix));
    EXPECT_EQ(restored["cached"], prefix.size() + 1);
    EXPECT_EQ(restored["text"], answer);
}

TEST_F(RealWorker, APromptThatDoesNotFitFailsBeforeDecoding) {
    auto worker = start();
    ask(*worker, loadRequest(model, 64));
    const json reply = ask(*worker, genRequest(std::string(40, 'x'), 30));
    EXPECT_EQ(reply, json({{"error", "context_overflow"}, {"msg", "подсказка 41 + ответ 30 > 64"}}));
    // The refused request left the worker loaded and usable, and this short one fits: 2 prompt
    // tokens and 3 of answer against 64.
    EXPECT_EQ(ask(*worker, genRequest("x", 3))["text"], "yxy");
}

TEST_F(RealWorker, AGrammarRunStopsAtTheFirstCompleteObject) {
    auto worker = start();
    ask(*worker, loadRequest(model));
    // The object is 7 characters long and 40 tokens are allowed, so limit stays false only if the
    // stop rule ended the run.
    const json reply = ask(*worker, genRequest("Q\n", 40, nullptr, jsonObjectGrammar().toStdString()));
    EXPECT_EQ(reply["text"], R"({"k":1})");
    EXPECT_EQ(reply["limit"], false);
    // The group in this grammar is not closed. The worker must report that as a reply and not fall
    // over.
    EXPECT_EQ(ask(*worker, genRequest("Q\n", 8, nullptr, "root ::= ("))["error"], "generate_failed");
}

TEST_F(RealWorker, TheClientLoadsWarmsGeneratesAndFrees) {
    LlamaWorkerClient client(programDir(), workerProcessLauncher(programDir()));
    awaitTask(client.load(model, PromptFormat::chatmlNoThink, std::nullopt, {256, 64}), 20000);
    EXPECT_TRUE(client.isLoaded());
    awaitTask(client.warm(QStringLiteral("Отвечай коротко.")), 20000);
    const GenerationResult text = awaitTask(client.generate(chat(16)), 20000);
    EXPECT_EQ(text.text, QStringLiteral("OK"));
    EXPECT_FALSE(text.limitReached);
    const GenerationResult object = awaitTask(client.generate(chat(40, true)), 20000);
    EXPECT_EQ(object.text, QStringLiteral(R"({"k":1})"));
    const GenerationResult empty = awaitTask(client.generate(chat(0)), 20000);
    EXPECT_EQ(empty.text, QString());
    EXPECT_TRUE(empty.limitReached);
    // An answer of 400 tokens is larger than the context of 256 by itself, whatever the prompt's
    // length.
    EXPECT_EQ(failureOf(client.generate(chat(400))).code(), QStringLiteral("context_overflow"));

    awaitTask(client.free(), 20000);
    EXPECT_FALSE(client.isLoaded());
    // After a free the client refuses to generate; it does not bring the old model back by itself.
    EXPECT_EQ(failureOf(client.generate(chat(4))).code(), QStringLiteral("not_loaded"));
}

TEST_F(RealWorker, AFileThatIsNoModelFailsToLoadAndTheNextLoadWorks) {
    QTemporaryDir dir;
    // The first content has nothing of a model file. The second starts with the GGUF letters, so
    // looking at them alone would accept it. Its length of 24 is given because the literal holds
    // zero bytes, at which a plain conversion would stop.
    for (const QByteArray& bytes :
         {QByteArray(4096, 'z'),
          QByteArray("GGUF\x03\0\0\0\x01\0\0\0\0\0\0\0\x01\0\0\0\0\0\0\0", 24) + QByteArray(4096, '\xff')}) {
        const QString garbage = dir.filePath(QStringLiteral("garbage.gguf"));
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // Closed before the load, so that the bytes are out of this process's buffer when the
        // worker opens the file.
        file.close();
        LlamaWorkerClient client(programDir(), workerProcessLauncher(programDir()));
        const OnDeviceError error = failureOf(client.load(garbage, PromptFormat::chatmlNoThink, std::nullopt, {}));
        EXPECT_EQ(error.code(), QStringLiteral("load_failed"));
        EXPECT_FALSE(client.isLoaded());
        // The same client is used again, so a failed load must leave nothing behind that blocks
        // the next one.
        awaitTask(client.load(model, PromptFormat::chatmlNoThink, std::nullopt, {256, 64}), 20000);
        EXPECT_EQ(awaitTask(client.generate(chat(8)), 20000).text, QStringLiteral("OK"));
        awaitTask(client.free(), 20000);
    }
}

TEST_F(RealWorker, AWorkerKilledMidRequestIsLostAndStartedAgain) {
    LlamaWorkerClient client(programDir(), workerProcessLauncher(programDir()));
    awaitTask(client.load(model, PromptFormat::chatmlNoThink, std::nullopt, {256, 64}), 20000);
    const qint64 pid = client.workerProcessId();
    // The test stops here unless there is a real process id: kill() with 0 would signal the whole
    // process group, this program included.
    ASSERT_GT(pid, 0);
    orvel::test::Watched<GenerationResult> running(client.generate(chat(100)));
    ::kill(pid_t(pid), SIGKILL);
    orvel::test::spinUntil([&] { return running.done(); }, 20000);
    try {
        running.get();
        ADD_FAILURE() << "the request survived its worker";
    } catch (const OnDeviceError& error) {
        EXPECT_EQ(error.code(), QStringLiteral("worker_lost"));
    }
    // The client still counts the model as loaded after the loss. The next generation starts
    // another process and gets its answer without a load by the caller, which the new process id
    // confirms.
    EXPECT_TRUE(client.isLoaded());
    EXPECT_EQ(awaitTask(client.generate(chat(8)), 20000).text, QStringLiteral("OK"));
    EXPECT_NE(client.workerProcessId(), pid);
    awaitTask(client.free(), 20000);
}

// A worker that never answers a generation is ended at the request's bound; a free behind such a
// request returns within its own limit.
TEST_F(RealWorker, AHungGenerationIsEndedAtItsBoundAndFreeNeverWaitsLongerThanItsLimit) {
    // Only the client's limits follow this clock. The worker is a real process, so its start and
    // end still need spinUntil() and real time.
    orvel::test::FakeTime time;
    int launches = 0;
    const WorkerLauncher hanging = [&] {
        ++launches;
        // In this mode the worker still answers the load, which is awaited below, but not a
        // generation.
        return workerProcessLauncher(programDir(), {QStringLiteral("--test-mode=hang")})();
    };
    LlamaWorkerClient client(programDir(), hanging, time);
    awaitTask(client.load(model, PromptFormat::chatmlNoThink, std::nullopt, {256, 64}), 20000);
    const qint64 first = client.workerProcessId();
    orvel::test::Watched<GenerationResult> hung(client.generate(chat(8)));
    // Lets the request get under way before the clock moves, since a limit that starts later would
    // be counted from the later time.
    orvel::test::drainEvents();
    time.advance(LlamaWorkerClient::kRequestLimitMs - 1);
    orvel::test::drainEvents();
    EXPECT_FALSE(hung.done());
    time.advance(1);
    ASSERT_TRUE(orvel::test::spinUntil([&] { return hung.done(); }, 20000));
    try {
        hung.get();
        ADD_FAILURE() << "a hung generation answered";
    } catch (const OnDeviceError& error) {
        EXPECT_EQ(error.code(), QStringLiteral("timeout"));
    }
    EXPECT_EQ(client.workerProcessId(), 0) << "the hung worker is ended";
    EXPECT_TRUE(client.isLoaded()) << "one loss keeps the model";

    // The next request starts the worker again; a free behind it ends it at the free's own limit.
    orvel::test::Watched<GenerationResult> second(client.generate(chat(8)));
    // The old process id is already gone, so a nonzero id different from the first shows that the
    // replacement is running. The free must find it in place.
    ASSERT_TRUE(orvel::test::spinUntil(
        [&] { return client.workerProcessId() != 0 && client.workerProcessId() != first; }, 20000));
    orvel::test::Watched<void> freeing(client.free());
    orvel::test::drainEvents();
    time.advance(LlamaWorkerClient::kFreeLimitMs - 1);
    orvel::test::drainEvents();
    EXPECT_FALSE(freeing.done());
    time.advance(1);
    // The free's limit settles both tasks: the generation ahead of it fails with its worker, and
    // the free need not wait for that request's own, separate bound.
    ASSERT_TRUE(orvel::test::spinUntil([&] { return freeing.done() && second.done(); }, 20000));
    EXPECT_TRUE(second.failed());
    EXPECT_FALSE(client.isLoaded());
    EXPECT_EQ(client.workerProcessId(), 0);
    // The first worker and its replacement; the free does not start a third.
    EXPECT_EQ(launches, 2);
}

// Three workers lost in one model's life give the model up: no fourth start until the next load.
TEST_F(RealWorker, ThreeCrashesGiveTheModelUpUntilTheNextLoad) {
    int launches = 0;
    const WorkerLauncher crashing = [&] {
        ++launches;
        return workerProcessLauncher(programDir(), {QStringLiteral("--test-mode=crash")})();
    };
    LlamaWorkerClient client(programDir(), crashing);
    std::vector<QString> gaveUp;
    // Called once for the three losses, with the code "crashed", while each single request fails
    // with "worker_lost".
    client.setGiveUpHandler([&](const OnDeviceError& error) { gaveUp.push_back(error.code()); });
    awaitTask(client.load(model, PromptFormat::chatmlNoThink, std::nullopt, {256, 64}), 20000);
    for (int i = 0; i < LlamaWorkerClient::kLossLimit; ++i) {
        EXPECT_EQ(failureOf(client.generate(chat(8))).code(), QStringLiteral("worker_lost")) << i;
        // With a limit of three, the model stays loaded after losses one and two (i = 0 and 1) and
        // is dropped at the third (i = 2).
        EXPECT_EQ(client.isLoaded(), i + 1 < LlamaWorkerClient::kLossLimit) << i;
    }
    EXPECT_EQ(gaveUp, std::vector{QStringLiteral("crashed")});
    EXPECT_EQ(failureOf(client.generate(chat(8))).code(), QStringLiteral("not_loaded"));
    // The refused generation just before started nothing. The count is checked here because the
    // load below launches another worker.
    EXPECT_EQ(launches, 3);
    awaitTask(client.load(model, PromptFormat::chatmlNoThink, std::nullopt, {256, 64}), 20000);
    EXPECT_TRUE(client.isLoaded()) << "the user's next load starts afresh";
    EXPECT_EQ(failureOf(client.generate(chat(8))).code(), QStringLiteral("worker_lost"));
    // The load began a new count, so one more loss is the first again; had the old count stayed,
    // the model would be given up at once.
    EXPECT_TRUE(client.isLoaded());
    awaitTask(client.free(), 20000);
}

}  // namespace

}  // namespace orvel::ondevice
