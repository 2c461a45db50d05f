// Generation speed of the model worker over its pipe against the same generation in this process,
// and the saving of a saved prompt prefix, with the real llama.cpp and the tiny model.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <chrono>
#include <ctime>
#include <optional>
#include <unistd.h>

#include "ondevice/runtime/LlamaWorker.h"
#include "ondevice/runtime/WorkerConnection.h"

namespace {

using json = nlohmann::json;
constexpr int kTokens = 200;

QString programDir() { return QCoreApplication::applicationDirPath(); }

json loadRequest() {
    return {
        {"op", "load"},
        {"lib", programDir().toStdString()},
        {"model", QDir::cleanPath(programDir() + QLatin1Char('/') + QStringLiteral(ORVEL_TINY_MODEL)).toStdString()},
        {"ctx", 4096},
        {"batch", 512},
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
    auto worker = orvel::ondevice::workerProcessLauncher(programDir())();
    waitFor(worker->request(loadRequest()));
    std::int64_t tokens = 0;
    for (auto _ : state) tokens += waitFor(worker->request(genRequest("x", kTokens)))["ot"].template get<int>();
    countTokens(state, tokens);
    waitFor(worker->request({{"op", "free"}}));
}
BENCHMARK(BM_WorkerProcessTokens)->Unit(benchmark::kMillisecond)->UseRealTime();

double threadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// User and system time of a process, from fields 14 and 15 of /proc/<pid>/stat.
double processCpuSeconds(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray stat = file.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The worker and the loop in this process, request by request in turn, so that a changing machine
// load falls on both alike. The time shown is the worker's; "speed ratio" is the worker's tokens per
// second over the loop's, "cpu ratio" the loop's processor time over the worker's (both processes).
void BM_WorkerAgainstInProcess(benchmark::State& state) {
    auto worker = orvel::ondevice::workerProcessLauncher(programDir())();
    waitFor(worker->request(loadRequest()));
    orvel::ondevice::LlamaWorker plain;
    plain.handle(loadRequest());
    double workerSeconds = 0;
    double plainSeconds = 0;
    double plainCpu = 0;
    const double parentCpuStart = processCpuSeconds(::getpid());
    const double workerCpuStart = processCpuSeconds(worker->processId());
    for (auto _ : state) {
        const double cpuStart = threadCpuSeconds();
        const auto plainStart = std::chrono::steady_clock::now();
        const json plainReply = plain.handle(genRequest("x", kTokens));
        plainSeconds += secondsSince(plainStart);
        plainCpu += threadCpuSeconds() - cpuStart;
        const auto workerStart = std::chrono::steady_clock::now();
        const json workerReply = waitFor(worker->request(genRequest("x", kTokens)));
        const double seconds = secondsSince(workerStart);
        workerSeconds += seconds;
        state.SetIterationTime(seconds);
        if (plainReply["ot"] != kTokens || workerReply["ot"] != kTokens) state.SkipWithError("short answer");
    }
    const double workerCpu = processCpuSeconds(worker->processId()) - workerCpuStart +
                             (processCpuSeconds(::getpid()) - parentCpuStart - plainCpu);
    state.counters["speed ratio"] = plainSeconds / workerSeconds;
    state.counters["cpu ratio"] = workerCpu > 0 ? plainCpu / workerCpu : 0;
    countTokens(state, std::int64_t(state.iterations()) * kTokens);
    waitFor(worker->request({{"op", "free"}}));
}
BENCHMARK(BM_WorkerAgainstInProcess)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_InProcessTokens(benchmark::State& state) {
    orvel::ondevice::LlamaWorker worker;
    worker.handle(loadRequest());
    std::int64_t tokens = 0;
    for (auto _ : state) tokens += worker.handle(genRequest("x", kTokens))["ot"].template get<int>();
    countTokens(state, tokens);
}
BENCHMARK(BM_InProcessTokens)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 500-token system prompt (one token per byte) and a short user turn: decoded whole (prefix 0),
// after the previous request's tail is dropped from the memory (1), and with the saved state
// restored into a cleared memory (2).
void BM_LongSystemPrompt(benchmark::State& state) {
    const bool reuse = state.range(0) != 0;
    const bool restore = state.range(0) == 2;
    orvel::ondevice::LlamaWorker worker;
    worker.handle(loadRequest());
    const std::string prefix = "<|im_start|>system\n" + std::string(470, 's') + "<|im_end|>\n<|im_start|>user\n";
    const std::string prompt = prefix + "Hi<|im_end|>\n<|im_start|>assistant\n";
    if (reuse) worker.handle({{"op", "warm"}, {"prefix", prefix}});
    for (auto _ : state) {
        if (restore) {
            state.PauseTiming();
            worker.handle(genRequest("x", 0));  // clears the memory
            state.ResumeTiming();
        }
        const json reply = worker.handle(genRequest(prompt, 4, reuse ? json(prefix) : json()));
        if (reuse && reply["cached"] == 0) state.SkipWithError("the prefix state was not used");
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_LongSystemPrompt)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgNames({"prefix"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
