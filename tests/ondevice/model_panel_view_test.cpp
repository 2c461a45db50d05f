/*
 * Clicks through the QML model panel and follows the effect down to a real worker process: picking
 * a file, downloading with a stop and a resume, and restarting after repeated crashes. SetUp
 * describes the tiny model as a manifest entry, and show() builds the controller, hands it to the
 * view through provider overrides and loads the scene. Host replies and backend routes are set by
 * the tests and may change while the scene is open. The tests then alternate taps with waits for
 * visible text, since the work behind a button ends later than the tap.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include "core/host/DesktopEventHub.h"
#include "core/host/DesktopProviders.h"
#include "core/providers/ProviderScope.h"
#include "data/tls/NetPolicy.h"
#include "ondevice/controller/OnDeviceModelController.h"
#include "ondevice/runtime/LlamaWorkerClient.h"
#include "support/AwaitTask.h"
#include "support/BackendPins.h"
#include "support/BuildPaths.h"
#include "support/FakeHost.h"
#include "support/QmlHarness.h"
#include "support/QuickFinders.h"
#include "support/TestBackend.h"

void qml_register_types_Orvel_Core();
void qml_register_types_Orvel_Design();
void qml_register_types_Orvel_Ondevice();

namespace orvel::ondevice {
using orvel::test::awaitTask;
using orvel::test::FakeHost;
using orvel::test::TestResponse;

// The model panel as the AI screen shows it, clicked with the pointer, over the real worker, the
// tiny model (as a manifest entry with its digest) and the test backend's model files.
namespace {

const char* const kReady = "Готово: просьбы понимаются на этом компьютере.";

class PanelView : public ::testing::Test, protected test::QmlHarness {
protected:
    void SetUp() override {
        // Taking these addresses refers to the registration functions, so the linker keeps them
        // from static libraries and the QML imports find their types. volatile keeps the otherwise
        // unused reads from being optimised away.
        [[maybe_unused]] volatile auto core = &qml_register_types_Orvel_Core;
        [[maybe_unused]] volatile auto design = &qml_register_types_Orvel_Design;
        [[maybe_unused]] volatile auto ondevice = &qml_register_types_Orvel_Ondevice;
        QFile file(modelPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        model = file.readAll();
        spec.id = QStringLiteral("orvel-tiny-0.1b");
        spec.file = QStringLiteral("orvel-tiny.gguf");
        spec.size = model.size();
        // Taken from the bytes just read, so the entry matches the model however that file is
        // rebuilt.
        spec.sha256 = QString::fromLatin1(QCryptographicHash::hash(model, QCryptographicHash::Sha256).toHex());
        spec.minRamBytes = 1073741824;
        spec.rank = 1;
    }
    // The scene goes first because its items use the controller through the scope; the worker is
    // then freed while the event loop can still run, and the scope and the harness follow.
    void TearDown() override {
        closeScene();
        if (runtime) awaitTask(runtime->free(), 20000);
        scope.reset();
        close();
    }
    void show(const QStringList& workerArguments = {}) {
        const QString programDir = QCoreApplication::applicationDirPath();
        runtime = std::make_shared<LlamaWorkerClient>(programDir, workerProcessLauncher(programDir, workerArguments));
        OnDeviceModelController::Parts parts;
        parts.runtime = runtime;
        // Unlike the panel text tests, this store has a working client that accepts the test
        // backend's certificate, and its last callback returns true, so downloads really run.
        parts.store = std::make_shared<ModelStore>(
            ModelStore::Options{dir.filePath(QStringLiteral("models")), modelFilesBaseUrl(backend.httpsOrigin()),
                                data::httpClientFactory(test::backendPins()), [] { return true; }});
        parts.memory = [] { return MemoryInfo{16 * 1073741824LL}; };
        // Replaces the built-in list with the one tiny entry; 16 GiB is far above its 1 GiB
        // minimum, so it is the one chosen.
        parts.manifest.models = {spec};
        controller = std::make_shared<OnDeviceModelController>(std::move(parts));
        ASSERT_EQ(awaitTask(controller->refresh()), OnDeviceState::needsDownload);
        std::vector<ProviderOverride> overrides;
        overrides.push_back(onDeviceModelProvider.overrideWithValue(controller));
        overrides.push_back(desktopEventHubProvider.overrideWithValue(hub));
        scope = std::make_unique<ProviderScope>(std::move(overrides));
        // Has to come before load(): the view looks up its providers through the root context
        // while it is created.
        scope->attachTo(qml().rootContext());
        ASSERT_TRUE(load("import Orvel.Ondevice\nModelPanelView {}\n", {400, 600}));
    }
    void tap(const char* name) {
        // The item is looked up again through the function instead of being held, since a state
        // change can replace or hide it before the tap.
        tapWhenStill([&] { return visible(name); }, name);
    }
    bool shows(const char* text) { return test::showsVisibleText(root, QString::fromUtf8(text)); }
    bool waitFor(const char* text) {
        return test::spinUntil([&] { return shows(text); }, 30000);
    }

    const QString modelPath = orvel::test::besideTestProgram(ORVEL_TINY_MODEL);
    QByteArray model;
    ModelSpec spec;
    QTemporaryDir dir;
    test::TestBackend backend;
    // Declared before host and hub, which are built on it; members are destroyed in reverse order,
    // so it also outlives them.
    engine::EngineMessenger messenger;
    FakeHost host{messenger, "orvel/desktop"};
    std::shared_ptr<DesktopEventHub> hub = std::make_shared<DesktopEventHub>(messenger.appSide());
    std::shared_ptr<LlamaWorkerClient> runtime;
    std::shared_ptr<OnDeviceModelController> controller;
    std::unique_ptr<ProviderScope> scope;
};

TEST_F(PanelView, TheChooseButtonImportsThePickedFileAndTheModelAnswers) {
    show();
    EXPECT_TRUE(shows("не скачан"));
    EXPECT_TRUE(visible("model-download"));
    tap("model-choose");
    // No "pickFiles" answer is registered yet, so this first tap shows the message for a host that
    // cannot pick files. The second tap, after host.on, takes the normal path.
    EXPECT_TRUE(waitFor("Окна выбора файла здесь нет — перетащите файл модели в окно Orvel."))
        << "a host without a picker";

    host.on("pickFiles", FakeHost::Answer::of(engine::EncodableList{engine::EncodableValue(modelPath)}));
    tap("model-choose");
    ASSERT_TRUE(waitFor(kReady));
    EXPECT_TRUE(shows("на этом компьютере"));
    EXPECT_FALSE(visible("model-choose"));
    // The picker serves more than one purpose, so the request has to say that a model is wanted.
    const engine::EncodableValue* kind = host.calls().last().arguments.find("kind");
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->asString(), std::optional(QStringLiteral("model")));
    const GenerationRequest hello{QStringLiteral("S"), QStringLiteral("U"), std::nullopt, 8};
    EXPECT_EQ(awaitTask(runtime->generate(hello), 20000).text, QStringLiteral("OK"));
}

TEST_F(PanelView, ADownloadShowsItsProgressStopsAndResumes) {
    bool first = true;
    backend.http().route("GET", "/brain/v1/models/files/orvel-tiny.gguf", [&](const test::RecordedRequest& r) {
        TestResponse response = TestResponse::rangedFile(r, model);
        response.chunkSize = 16384;
        // std::exchange returns true for the first request and false afterwards: the first reply
        // stops after 16384 bytes, which leaves time to see the progress and cancel, and the
        // second runs through.
        response.holdAfterFirstChunk = std::exchange(first, false);
        return response;
    });
    show();
    tap("model-download");
    // Waits for both, as the button may appear before the first progress value.
    ASSERT_TRUE(test::spinUntil([&] { return visible("model-cancel") && controller->progress(); }, 30000));
    EXPECT_TRUE(visible("model-progress"));
    EXPECT_TRUE(shows("скачивается"));
    EXPECT_FALSE(visible("model-download"));
    tap("model-cancel");
    // Lets the held reply go once the cancel has been tapped, so the backend is not left waiting
    // in it.
    backend.http().releaseHeld();
    ASSERT_TRUE(waitFor("Загрузка остановлена."));
    EXPECT_TRUE(visible("model-download"));
    tap("model-download");
    ASSERT_TRUE(waitFor(kReady));
    // A range request shows that the cancelled download kept its partial file and continues from
    // there.
    EXPECT_EQ(backend.http().requests().last().header("range").left(6), QByteArray("bytes="))
        << "the second download resumes";
}

TEST_F(PanelView, AModelThatKeepsCrashingFailsUntilTheUserStartsItAgain) {
    host.on("pickFiles", FakeHost::Answer::of(engine::EncodableList{engine::EncodableValue(modelPath)}));
    // The worker still loads the model in this mode, so the panel reaches ready; the crash comes
    // with generate.
    show({QStringLiteral("--test-mode=crash")});
    tap("model-choose");
    ASSERT_TRUE(waitFor(kReady));
    const GenerationRequest hello{QStringLiteral("S"), QStringLiteral("U"), std::nullopt, 8};
    // Uses the client's own limit, so the test follows if that number changes. Each loss must
    // reach the caller as an OnDeviceError before the panel turns to the failed state.
    for (int i = 0; i < LlamaWorkerClient::kLossLimit; ++i)
        EXPECT_THROW(awaitTask(runtime->generate(hello), 20000), OnDeviceError);
    ASSERT_TRUE(waitFor("Модель несколько раз остановилась с ошибкой. Помощник работает через сервер."));
    EXPECT_TRUE(shows("ошибка"));
    EXPECT_FALSE(runtime->isLoaded()) << "no reload until asked";
    // The imported file is still installed, so the retry needs a load but no new pick or download.
    tap("model-retry");
    ASSERT_TRUE(waitFor(kReady));
    EXPECT_TRUE(runtime->isLoaded());
}

}  // namespace

}  // namespace orvel::ondevice
