/*
 * Takes OnDeviceModelController through refresh, download, import and manifest fetch, with a test
 * backend over HTTPS and a temporary folder for the files. Most cases use a fake runtime that
 * records what it is told to load and warm; the last one runs the worker process. The spec is
 * computed from the tiny model's own bytes, so that file passes the size and digest checks while
 * altered copies do not. A controller learns its standing from refresh() before a test downloads
 * or imports.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/hooks/AreaInstall.h"
#include "core/hooks/ShellHooks.h"
#include "core/text/AppStrings.h"
#include "data/net/ApiClient.h"
#include "data/tls/NetPolicy.h"
#include "ondevice/OnDeviceArea.h"
#include "ondevice/controller/OnDeviceModelController.h"
#include "ondevice/panel/OnDeviceModelPanel.h"
#include "ondevice/runtime/LlamaWorkerClient.h"
#include "ondevice/translate/ModelTranslation.h"
#include "support/AwaitTask.h"
#include "support/BackendPins.h"
#include "support/BuildPaths.h"
#include "support/FakeLlmRuntime.h"
#include "support/FakeTime.h"
#include "support/RecordingNavigator.h"
#include "support/TestBackend.h"

namespace orvel::ondevice {
using orvel::test::awaitTask;
using orvel::test::TestResponse;

namespace {

constexpr qint64 kGiB = 1073741824;

// A file that cannot be opened reads as empty, so a missing model shows up later as a failed
// check, not here.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Size and digest come from the given bytes, so the entry matches exactly that content. The file
// name is also the last part of the download route and of the stored path, and the three must
// agree.
ModelSpec specOf(const QByteArray& bytes) {
    ModelSpec spec;
    spec.id = QStringLiteral("orvel-tiny-0.1b");
    spec.file = QStringLiteral("orvel-tiny.gguf");
    spec.size = bytes.size();
    spec.sha256 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    spec.minRamBytes = kGiB;
    spec.rank = 1;
    spec.ctx = 1024;
    return spec;
}

class ControllerTest : public ::testing::Test {
protected:
    // The spec is copied into the manifest at this call, so a test that wants another entry
    // changes the spec first. Memory is fixed for each controller, with plenty as the default.
    std::shared_ptr<OnDeviceModelController> make(std::shared_ptr<LlmRuntime> runtime, qint64 memory = 16 * kGiB) {
        ModelStore::Options options{dir.path() + QStringLiteral("/models"), modelFilesBaseUrl(backend.httpsOrigin()),
                                    data::httpClientFactory(test::backendPins()), [] { return true; }};
        OnDeviceModelController::Parts parts;
        parts.runtime = std::move(runtime);
        parts.store = std::make_shared<ModelStore>(std::move(options));
        parts.memory = [memory] { return MemoryInfo{memory}; };
        parts.warmUpPrompt = [] { return QStringLiteral("Разбери просьбу."); };
        parts.manifest.models = {spec};
        auto controller = std::make_shared<OnDeviceModelController>(std::move(parts));
        // The handler holds a plain pointer, because a shared one stored in the controller's own
        // connection would keep the controller alive for good. It notes the state at the moment of
        // the signal.
        QObject::connect(controller.get(), &OnDeviceModelController::stateChanged,
                         [this, c = controller.get()] { states.push_back(c->state()); });
        return controller;
    }

    test::TestBackend backend;
    QTemporaryDir dir;
    QByteArray model = readAll(orvel::test::besideTestProgram(ORVEL_TINY_MODEL));
    // Initialized from model, which therefore has to be declared above it.
    ModelSpec spec = specOf(model);
    std::vector<OnDeviceState> states;
};

TEST_F(ControllerTest, ANewModelIsDownloadedLoadedAndWarmed) {
    // Answers range requests as well as whole ones, from the bytes the spec was computed from.
    backend.http().route("GET", "/brain/v1/models/files/orvel-tiny.gguf",
                         [this](const test::RecordedRequest& r) { return TestResponse::rangedFile(r, model); });
    auto runtime = std::make_shared<test::FakeLlmRuntime>(GenerationResult{}, false);
    auto controller = make(runtime);
    EXPECT_EQ(controller->state(), OnDeviceState::serverOnly);
    EXPECT_EQ(awaitTask(controller->refresh()), OnDeviceState::needsDownload);
    EXPECT_EQ(awaitTask(controller->download()), OnDeviceState::ready);
    // The initial serverOnly is missing from the list because only changes are recorded.
    EXPECT_EQ(states, (std::vector{OnDeviceState::needsDownload, OnDeviceState::downloading, OnDeviceState::loading,
                                   OnDeviceState::ready}));
    EXPECT_EQ(runtime->loads, QStringList{dir.path() + QStringLiteral("/models/orvel-tiny.gguf ctx 1024")});
    // Warming may still be under way when download() returns, so pending events run before its
    // record is read.
    test::drainEvents();
    EXPECT_EQ(runtime->warmed, QStringList{QStringLiteral("Разбери просьбу.")});
    EXPECT_EQ(controller->progress()->phase, QStringLiteral("done"));
}

// A file for an entry with no known digest cannot be judged where no model runs: nothing is kept.
TEST_F(ControllerTest, AFileWithoutAKnownDigestIsNotKeptWhereNoModelRuns) {
    // Done before make(), which copies the spec.
    spec.sha256.clear();
    auto controller = make(std::make_shared<UnsupportedRuntime>());
    awaitTask(controller->refresh());
    EXPECT_EQ(awaitTask(controller->importModelFile(orvel::test::besideTestProgram(ORVEL_TINY_MODEL))),
              OnDeviceState::failed);
    EXPECT_EQ(controller->lastError()->code, QStringLiteral("unsupported"));
    EXPECT_TRUE(QDir(dir.path() + QStringLiteral("/models")).entryList(QDir::Files).isEmpty());
}

TEST_F(ControllerTest, ADroppedModelIsImportedAndItsScreenOpens) {
    auto runtime = std::make_shared<test::FakeLlmRuntime>(GenerationResult{}, false);
    auto controller = make(runtime);
    awaitTask(controller->refresh());
    auto navigator = std::make_shared<test::RecordingNavigator>();
    ProviderContainer container({onDeviceModelProvider.overrideWithValue(controller),
                                 navigatorProvider.overrideWithValue(std::shared_ptr<Navigator>(navigator))});
    // Installing only collects steps. They take effect when run with this container, so that has
    // to happen before the hook is used.
    AreaInstall install;
    installOnDeviceArea(install);
    for (const auto& step : install.withContainer) step(container);
    container.read(shellHooksProvider)->importModel(orvel::test::besideTestProgram(ORVEL_TINY_MODEL));
    // The screen is pushed within the call itself, with no events run in between; the import goes
    // on behind it and is waited for next.
    EXPECT_EQ(navigator->pushed, QStringList{QStringLiteral("/ondevice")});
    ASSERT_TRUE(test::spinUntil([&] { return controller->state() == OnDeviceState::ready; }));
    EXPECT_EQ(runtime->loads.size(), 1);
}

TEST_F(ControllerTest, FailuresLandInTheirStatesWithTheErrorKept) {
    backend.http().route("GET", "/brain/v1/models/files/orvel-tiny.gguf",
                         [](const test::RecordedRequest&) { return TestResponse::text(503, "busy"); });
    auto runtime = std::make_shared<test::FakeLlmRuntime>(GenerationResult{}, false);
    auto controller = make(runtime);
    awaitTask(controller->refresh());
    // A failed download returns to needsDownload, so it can be tried again, and the reason stays
    // in lastError().
    EXPECT_EQ(awaitTask(controller->download()), OnDeviceState::needsDownload);
    EXPECT_EQ(controller->lastError()->code, QStringLiteral("http"));

    const QString wrong = dir.filePath(QStringLiteral("wrong.gguf"));
    QFile file(wrong);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The same length as the model but other bytes, so a size check passes and only the digest can
    // refuse it.
    file.write(QByteArray(model.size(), 'x'));
    file.close();
    EXPECT_EQ(awaitTask(controller->importModelFile(wrong)), OnDeviceState::needsDownload);
    EXPECT_EQ(controller->lastError()->code, QStringLiteral("checksum"));

    // This file passes the digest check and fails in the runtime. That ends in failed and not in
    // needsDownload, since fetching the same bytes again would not help.
    runtime->loadFailure = OnDeviceError(QStringLiteral("unsupported"), QStringLiteral("нет"));
    EXPECT_EQ(awaitTask(controller->importModelFile(orvel::test::besideTestProgram(ORVEL_TINY_MODEL))),
              OnDeviceState::failed);
    EXPECT_EQ(controller->lastError()->kind, ModelFailure::Kind::runtime);

    // Without enough memory, or unknown memory, the assistant stays on the server.
    for (qint64 memory : {qint64(0), kGiB / 2}) {
        // Half a GiB is below the 1 GiB the spec asks for, and 0 stands for unknown. An import is
        // refused as well, even with the right file.
        auto small = make(std::make_shared<test::FakeLlmRuntime>(GenerationResult{}, false), memory);
        EXPECT_EQ(awaitTask(small->refresh()), OnDeviceState::serverOnly);
        EXPECT_EQ(awaitTask(small->importModelFile(orvel::test::besideTestProgram(ORVEL_TINY_MODEL))),
                  OnDeviceState::serverOnly);
    }
}

// A client of the test backend over the pinned TLS policy.
std::shared_ptr<data::ApiClient> backendClient(test::TestBackend& backend) {
    data::ApiClient::Options options;
    options.baseUrl = backend.httpsOrigin();
    // Supplies no access token, so these requests go out without a signed-in user.
    options.readAccessToken = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    options.httpClient = data::httpClientForPolicy(test::backendPins(), backend.httpsOrigin());
    return std::make_shared<data::ApiClient>(std::move(options));
}

TEST_F(ControllerTest, TheManifestFetchGivesUpAfterFiveSecondsAndAnAnswerInTimeReplacesTheBuiltInOne) {
    const test::TestJson published = {{"version", 3},
                                      {"models",
                                       {{{"id", "served-1b"},
                                         {"file", "served.gguf"},
                                         {"size", 10},
                                         {"sha256", std::string(64, 'b')},
                                         {"min_ram_gb", 1},
                                         {"rank", 1}}}}};
    // The route reads this flag through a reference when a request arrives, so changing it later
    // affects the next answer and not the one already held.
    bool hold = true;
    backend.http().route("GET", "/brain/v1/models/manifest", [&](const test::RecordedRequest&) {
        TestResponse response = TestResponse::json(200, published);
        response.holdHead = hold;
        return response;
    });
    test::FakeTime time;
    // Hides the fixture's make() on purpose of this case: no manifest is given, so the built-in
    // one with version 0 applies, and the limit runs on the hand-moved clock. The clock is
    // declared before the controllers because they keep a pointer to it.
    const auto make = [&] {
        ModelStore::Options options{dir.path(), modelFilesBaseUrl(backend.httpsOrigin()),
                                    data::httpClientFactory(test::backendPins()), [] { return true; }};
        OnDeviceModelController::Parts parts;
        parts.runtime = std::make_shared<test::FakeLlmRuntime>(GenerationResult{}, false);
        parts.store = std::make_shared<ModelStore>(std::move(options));
        auto client = backendClient(backend);
        parts.manifestClient = [client] { return client; };
        parts.timers = &time;
        return std::make_shared<OnDeviceModelController>(std::move(parts));
    };
    auto controller = make();
    test::Watched<void> fetching(controller->fetchManifest());
    // The clock may move only after the request has reached the backend; the wait then ends
    // because of the limit and not because nothing was sent.
    ASSERT_TRUE(test::spinUntil([&] { return backend.http().requests().size() == 1; }));
    time.advance(OnDeviceModelController::kManifestLimitMs - 1);
    test::drainEvents();
    EXPECT_FALSE(fetching.done());
    time.advance(1);
    ASSERT_TRUE(test::spinUntil([&] { return fetching.done(); }));
    EXPECT_EQ(controller->manifest().version, 0) << "the built-in manifest stays";
    // Lets the held answer go, so it does not linger on the backend during the second fetch.
    backend.http().releaseHeld();

    hold = false;
    // A new controller starts again from version 0, so version 3 can only come from this fetch.
    auto answered = make();
    awaitTask(answered->fetchManifest());
    EXPECT_EQ(answered->manifest().version, 3);
    EXPECT_EQ(answered->manifest().models.at(0).id, QStringLiteral("served-1b"));
}

TEST_F(ControllerTest, ADroppedModelRunsOnTheRealLibraryAndTranslates) {
    const QString programDir = QCoreApplication::applicationDirPath();
    // The controller and the translation share this one runtime, so the translation runs on the
    // model that the import loaded.
    auto runtime = std::make_shared<LlamaWorkerClient>(programDir, workerProcessLauncher(programDir));
    auto controller = make(runtime);
    awaitTask(controller->refresh());
    EXPECT_EQ(awaitTask(controller->importModelFile(orvel::test::besideTestProgram(ORVEL_TINY_MODEL)), 30000),
              OnDeviceState::ready);
    OnDeviceModelPanel panel;
    panel.setController(controller);
    // The controller is already ready when the panel gets it, so the panel must read the present
    // state and not wait for a change.
    EXPECT_EQ(panel.note(), QStringLiteral("Готово: просьбы понимаются на этом компьютере."));
    // The tiny model answers every chat prompt with "OK". The check is that the text passes
    // through the model and back, not that it is translated.
    EXPECT_EQ(awaitTask(translateWithModel(runtime, true, QStringLiteral("Hello")), 30000),
              std::optional(QStringLiteral("OK")));
    // Frees the shared runtime while events can still be processed, so the worker has ended before
    // the test's objects are destroyed.
    awaitTask(runtime->free(), 30000);
}

}  // namespace

}  // namespace orvel::ondevice
