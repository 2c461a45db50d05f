// Generation speed of the model worker over its pipe against the same generation in this process,
// and the saving of a saved prompt prefix, with the real llama.cpp and the tiny model.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <optional>

#include "ondevice/runtime/LlamaWorker.h"
#include "ondevice/runtime/WorkerConnection.h"

namespace {

using json = nlohmann::json;
constexpr int kTokens = 200;

QString programDir() { return QCoreApplication::applicationDirPath(); }

json loadRequest() {
    return {
        {"op", "load"}, {"lib", programDir().toStdString()}, {"model", ORVEL_TINY_MODEL}, {"ctx", 4096}, {"batch", 512},
        {"threads", 1}};
}

json genRequest(const std::string& prompt, int max, json prefix = nullptr) {
    return {{"op", "gen"}, {"prompt", prompt}, {"prefix", prefix}, {"grammar", nullptr}, {"max", max}};
}

json waitFor(QCoro::Task<json> task) {
    std::optional<json> out;
    auto run = [&]() -> QCoro::Task<> { out = co_await std::move(task); };
    QCoro::Task<> running = run();
    while (!out) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return *out;
}

void countTokens(benchmark::State& state, std::int64_t tokens) {
    state.counters["tokens/s"] = benchmark::Counter(double(tokens), benchmark::Counter::kIsRate);
}

void BM_WorkerProcessTokens(benchmark::State& state) {
    auto worker = orvel::workerProcessLauncher(programDir())();
    waitFor(worker->request(loadRequest()));
    std::int64_t tokens = 0;
    for (auto _ : state) tokens += waitFor(worker->request(genRequest("x", kTokens)))["ot"].template get<int>();
    countTokens(state, tokens);
    waitFor(worker->request({{"op", "free"}}));
}
BENCHMARK(BM_WorkerProcessTokens)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InProcessTokens(benchmark::State& state) {
    orvel::LlamaWorker worker;
    worker.handle(loadRequest());
    std::int64_t tokens = 0;
    for (auto _ : state) tokens += worker.handle(genRequest("x", kTokens))["ot"].template get<int>();
    countTokens(state, tokens);
}
BENCHMARK(BM_InProcessTokens)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 500-token system prompt (one token per byte) and a short user turn, with and without the
// saved prefix state.
void BM_LongSystemPrompt(benchmark::State& state) {
    const bool reuse = state.range(0) != 0;
    orvel::LlamaWorker worker;
    worker.handle(loadRequest());
    const std::string prefix = "<|im_start|>system\n" + std::string(470, 's') + "<|im_end|>\n<|im_start|>user\n";
    const std::string prompt = prefix + "Hi<|im_end|>\n<|im_start|>assistant\n";
    if (reuse) worker.handle({{"op", "warm"}, {"prefix", prefix}});
    for (auto _ : state) {
        const json reply = worker.handle(genRequest(prompt, 4, reuse ? json(prefix) : json()));
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_LongSystemPrompt)->Arg(0)->Arg(1)->ArgNames({"prefix"})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
