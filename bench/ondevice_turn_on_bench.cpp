// From "turn on" to the first on-device answer with a model file at hand: the on-device switch
// (manifest fetch without a server, the choice, nothing installed), the import of the chosen file,
// loading it in the real worker and the first intent parse, with the tiny model. "entry" 0 is an
// entry with a published digest (the tiny file as it is); 1 is the built-in 2B entry, whose digest
// is not known: the file is the tiny model followed by a hole up to the entry's 1.2 GiB, so the
// copy, the hash and the trial answer are all in the figure.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <optional>

#include "ondevice/controller/OnDeviceModelController.h"
#include "ondevice/intent/IntentPrompt.h"
#include "ondevice/runtime/JsonGrammar.h"
#include "ondevice/runtime/LlamaWorkerClient.h"

namespace {

using namespace orvel::ondevice;

QString programDir() { return QCoreApplication::applicationDirPath(); }
QString tinyPath() { return programDir() + QLatin1Char('/') + QStringLiteral(ORVEL_TINY_MODEL); }

template <typename T>
T finish(QCoro::Task<T> task) {
    std::optional<T> out;
    auto run = [&]() -> QCoro::Task<> { out = co_await std::move(task); };
    QCoro::Task<> running = run();
    while (!out) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return *out;
}

void finishVoid(QCoro::Task<> task) {
    bool done = false;
    auto run = [&]() -> QCoro::Task<> {
        co_await std::move(task);
        done = true;
    };
    QCoro::Task<> running = run();
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_TurnOnToFirstAnswer(benchmark::State& state) {
    const bool withDigest = state.range(0) == 0;
    QFile tiny(tinyPath());
    if (!tiny.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no tiny model");
        return;
    }
    const QByteArray bytes = tiny.readAll();
    QTemporaryDir files;
    ModelManifest manifest = builtInModelManifest();
    QString chosen = tinyPath();
    if (withDigest) {
        ModelSpec& spec = manifest.models[1];
        spec.file = QStringLiteral("orvel-tiny.gguf");
        spec.size = bytes.size();
        spec.sha256 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    } else {
        chosen = files.filePath(manifest.models[1].file);
        QFile padded(chosen);
        if (!padded.open(QIODevice::WriteOnly) || padded.write(bytes) != bytes.size() ||
            !padded.resize(manifest.models[1].size)) {
            state.SkipWithError("no room for the padded model");
            return;
        }
    }
    double switchSeconds = 0;
    double importSeconds = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        auto runtime = std::make_shared<LlamaWorkerClient>(programDir(), workerProcessLauncher(programDir()));
        OnDeviceModelController::Parts parts;
        parts.runtime = runtime;
        parts.store = std::make_shared<ModelStore>(ModelStore::Options{
            dir.path(), QUrl(QStringLiteral("https://127.0.0.1:1/brain/v1/models/files/")),
            [](const QUrl&) -> std::unique_ptr<orvel::data::HttpClient> { return nullptr; }, [] { return false; }});
        parts.memory = [] { return MemoryInfo{6 * 1073741824LL}; };
        parts.manifest = manifest;
        parts.warmUpPrompt = [] { return intentSystemPrompt(); };
        auto controller = std::make_shared<OnDeviceModelController>(std::move(parts));

        const auto start = std::chrono::steady_clock::now();
        finishVoid(switchOnDeviceModel(controller, true));
        const auto switched = std::chrono::steady_clock::now();
        const OnDeviceState state0 = finish(controller->importModelFile(chosen));
        const auto imported = std::chrono::steady_clock::now();
        const GenerationResult answer = finish(runtime->generate(
            {intentSystemPrompt(), QStringLiteral("Напомни завтра в 9 позвонить маме"), jsonObjectGrammar(), 160}));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        switchSeconds += std::chrono::duration<double>(switched - start).count();
        importSeconds += std::chrono::duration<double>(imported - switched).count();
        if (state0 != OnDeviceState::ready || answer.text.isEmpty()) state.SkipWithError("no answer");
        finishVoid(runtime->free());
    }
    // Seconds of each step per run: the switch, the import with its load (and trial answer), the rest
    // is the first answer.
    state.counters["switch s"] = switchSeconds / double(state.iterations());
    state.counters["import s"] = importSeconds / double(state.iterations());
}
BENCHMARK(BM_TurnOnToFirstAnswer)->Arg(0)->Arg(1)->ArgNames({"entry"})->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
