/*
 * Takes an on-device model from choice to readiness. refresh() picks a spec for the memory at hand
 * and looks for its installed file, while download() and importModelFile() bring a file in; on
 * success each path ends with the model loaded and the state ready. They share lastChoice_, set by
 * refresh(), so without an earlier refresh the other two return with nothing done. They also share
 * cancel_, the stop flag of the latest run. Since these are coroutines, a QPointer is checked
 * after the waits before members are used again.
 */
#include "ondevice/controller/OnDeviceModelController.h"

#include <QPointer>
#include <QStandardPaths>

#include "core/async/Spawn.h"
#include "core/providers/AppProviders.h"
#include "core/settings/SettingsStore.h"
#include "data/net/NetProviders.h"
#include "ondevice/intent/IntentPrompt.h"

namespace orvel::ondevice {

using data::ApiClient;
using data::assistantApiClientProvider;
using data::ConnectionType;
using data::ConnectivitySource;
using data::connectivitySourceProvider;
using data::httpClientFactoryProvider;
using data::ServerConfig;
using data::serverConfigProvider;

namespace {

constexpr double kMemoryRatio = 0.85;
constexpr int kBatchSize = 512;

// Anything unknown counts as not connected this way: no source, an unavailable one, or one that
// throws.
bool onWifiOrEthernet(const std::shared_ptr<ConnectivitySource>& source) {
    if (!source || !source->available()) return false;
    try {
        const QList<ConnectionType> types = source->current();
        return types.contains(ConnectionType::wifi) || types.contains(ConnectionType::ethernet);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

// The manifest is copied from parts_, as the parameter has been moved from by then. This relies on
// parts_ being declared before manifest_.
OnDeviceModelController::OnDeviceModelController(Parts parts, QObject* parent)
    : QObject(parent), parts_(std::move(parts)), manifest_(parts_.manifest) {
    // The runtime is shared and may outlive this object, so its handler holds a QPointer instead
    // of this.
    QPointer<OnDeviceModelController> self(this);
    // A worker that keeps failing gives the model up; it stays failed until the user asks again.
    if (parts_.runtime)
        parts_.runtime->setGiveUpHandler([self](const OnDeviceError& error) {
            if (self) self->fail(ModelFailure{ModelFailure::Kind::runtime, error.code()}, OnDeviceState::failed);
        });
}

void OnDeviceModelController::setState(OnDeviceState state) {
    if (state == state_) return;
    state_ = state;
    emit stateChanged();
}

void OnDeviceModelController::setProgress(std::optional<DownloadProgress> progress) {
    if (progress == progress_) return;
    progress_ = std::move(progress);
    emit progressChanged();
}

// The error is stored before a signal goes out, so a listener reads the new one. stateChanged is
// emitted once either way: here for an unchanged state, otherwise by setState().
void OnDeviceModelController::fail(ModelFailure failure, OnDeviceState state) {
    lastError_ = std::move(failure);
    // The panel words the error when the state changes; a same-state failure still tells it.
    if (state == state_) emit stateChanged();
    setState(state);
}

// The callback can outlive the controller, and then does nothing.
ProgressCallback OnDeviceModelController::progressSink() {
    QPointer<OnDeviceModelController> self(this);
    return [self](const DownloadProgress& p) {
        if (self) self->setProgress(p);
    };
}

// False until refresh() has chosen a spec, and for a spec that has no sha256.
bool OnDeviceModelController::canDownload() const {
    return lastChoice_ && lastChoice_->spec && !lastChoice_->spec->sha256.isEmpty();
}

QCoro::Task<> OnDeviceModelController::fetchManifest() {
    std::shared_ptr<ApiClient> client = parts_.manifestClient ? parts_.manifestClient() : nullptr;
    const qint64 version = manifest_.version;
    QPointer<OnDeviceModelController> self(this);
    // Compared with the version in use after the wait, which may have moved on meanwhile: with 3
    // in use, 2 and 3 are dropped and 4 is taken. The new manifest has no effect on the choice
    // until the next refresh().
    std::optional<ModelManifest> fetched =
        co_await orvel::ondevice::fetchModelManifest(std::move(client), version, *parts_.timers, kManifestLimitMs);
    // A manifest older than the one in use is ignored as well.
    if (self && fetched && fetched->version > manifest_.version) manifest_ = std::move(*fetched);
}

QCoro::Task<OnDeviceState> OnDeviceModelController::refresh() {
    if (parts_.enabled) lastChoice_ = chooseModel(kMemoryRatio, manifest_, parts_.memory());
    // Covers three cases at once: the feature is off, no choice was made, or the choice holds no
    // spec for this device.
    if (!parts_.enabled || !lastChoice_ || !lastChoice_->spec) {
        setState(OnDeviceState::serverOnly);
        co_return state_;
    }
    // A copy, because another refresh() can replace lastChoice_ during the waits below.
    const ModelSpec spec = *lastChoice_->spec;
    const std::optional<InstalledModel> installed = parts_.store->findInstalledModel(spec);
    if (!installed) {
        setState(OnDeviceState::needsDownload);
        co_return state_;
    }
    if (installed->recordedDigest) {
        // A file kept without a published digest is hashed again before each use.
        QPointer<OnDeviceModelController> self(this);
        setProgress(std::nullopt);
        setState(OnDeviceState::downloading);
        // Each run gets a fresh flag, so an earlier cancel does not stop this one.
        cancel_ = std::make_shared<DownloadCancelFlag>();
        std::optional<DownloadError> failure;
        try {
            const ProgressCallback sink = progressSink();
            QCoro::Task<> checking = parts_.store->checkRecordedDigest(spec, *installed, cancel_, sink);
            co_await std::move(checking);
        } catch (const DownloadError& error) {
            // Kept for later, because fail() uses members and the controller may already be gone.
            failure = error;
        }
        // state_ cannot be read once the controller is destroyed, so a fixed answer is returned.
        if (!self) co_return OnDeviceState::failed;
        if (failure) {
            fail(ModelFailure{ModelFailure::Kind::download, failure->code()}, OnDeviceState::needsDownload);
            co_return state_;
        }
    }
    co_return co_await loadInstalled(spec, *installed);
}

QCoro::Task<OnDeviceState> OnDeviceModelController::loadInstalled(ModelSpec spec, InstalledModel installed) {
    QPointer<OnDeviceModelController> self(this);
    // The local copy keeps the runtime alive through the load, even when the controller goes away.
    std::shared_ptr<LlmRuntime> runtime = parts_.runtime;
    setState(OnDeviceState::loading);
    std::optional<ModelFailure> failure;
    try {
        co_await runtime->load(installed.modelPath, spec.format, installed.adapterPath,
                               LoadOptions{spec.ctx, kBatchSize});
    } catch (const OnDeviceError& error) {
        failure = ModelFailure{ModelFailure::Kind::runtime, error.code()};
    } catch (const std::exception&) {
        // An exception of another type has no code to pass on, so the kind alone tells it.
        failure = ModelFailure{ModelFailure::Kind::other, {}};
    }
    if (!self) co_return OnDeviceState::failed;
    if (failure) {
        fail(*failure, OnDeviceState::failed);
        co_return state_;
    }
    co_return becomeReady();
}

// Expects the model to be loaded already. The warm-up is started but not awaited, so a slow one
// does not hold back the ready state, and an empty prompt skips it.
OnDeviceState OnDeviceModelController::becomeReady() {
    std::shared_ptr<LlmRuntime> runtime = parts_.runtime;
    const QString prompt = parts_.warmUpPrompt ? parts_.warmUpPrompt() : QString();
    if (!prompt.isEmpty()) {
        spawn(
            [](std::shared_ptr<LlmRuntime> runtime, QString prompt) -> QCoro::Task<> {
                try {
                    co_await runtime->warm(prompt);
                } catch (const OnDeviceError&) {
                    // Requests then decode the whole prompt.
                }
            }(runtime, prompt),
            QStringLiteral("ondevice.warm"));
    }
    setState(OnDeviceState::ready);
    return state_;
}

// Judges a file by running it: it is loaded, asked one short question, and passes when the reply
// is more than blanks. After the first wait it uses locals and parameters alone, so it needs no
// check that the controller still exists.
QCoro::Task<std::optional<ModelFailure>> OnDeviceModelController::tryImported(ModelSpec spec,
                                                                              InstalledModel installed) {
    std::shared_ptr<LlmRuntime> runtime = parts_.runtime;
    bool answered = false;
    // Where no model runs at all the file cannot be judged.
    bool unsupported = false;
    try {
        // No adapter is passed here, unlike in loadInstalled(), so the imported file is tried by
        // itself.
        co_await runtime->load(installed.modelPath, spec.format, std::nullopt, LoadOptions{spec.ctx, kBatchSize});
        GenerationRequest request{QStringLiteral("Отвечай коротко."), QStringLiteral("Привет"), std::nullopt, 8};
        QCoro::Task<GenerationResult> asking = runtime->generate(std::move(request));
        const GenerationResult result = co_await std::move(asking);
        answered = !result.text.trimmed().isEmpty();
    } catch (const OnDeviceError& error) {
        unsupported = error.code() == QLatin1String("unsupported");
    }
    // Done after the catch block, since co_await is not allowed inside a handler. It covers a
    // failed load and a blank answer alike.
    if (!answered) {
        try {
            co_await runtime->free();
        } catch (const OnDeviceError&) {
            // The worker is ended either way.
        }
    }
    if (answered) co_return std::nullopt;
    if (unsupported) co_return ModelFailure{ModelFailure::Kind::runtime, QStringLiteral("unsupported"), true};
    // The kind steers importModelFile(): a download failure leads back to needsDownload, a runtime
    // failure to failed.
    co_return ModelFailure{ModelFailure::Kind::download, QStringLiteral("not_model"), true};
}

QCoro::Task<OnDeviceState> OnDeviceModelController::download() {
    // Without a chosen spec nothing starts and the current state is returned.
    if (!lastChoice_ || !lastChoice_->spec) co_return state_;
    const ModelSpec spec = *lastChoice_->spec;
    QPointer<OnDeviceModelController> self(this);
    setProgress(std::nullopt);
    setState(OnDeviceState::downloading);
    cancel_ = std::make_shared<DownloadCancelFlag>();
    std::optional<InstalledModel> installed;
    std::optional<DownloadError> failure;
    try {
        const ProgressCallback sink = progressSink();
        QCoro::Task<InstalledModel> downloading = parts_.store->downloadModelFiles(spec, cancel_, sink);
        installed = co_await std::move(downloading);
    } catch (const DownloadError& error) {
        failure = error;
    }
    if (!self) co_return OnDeviceState::failed;
    if (failure) {
        // A retryable error goes back to needsDownload; any other ends in failed.
        fail(ModelFailure{ModelFailure::Kind::download, failure->code()},
             isRetryableDownloadError(failure->code()) ? OnDeviceState::needsDownload : OnDeviceState::failed);
        co_return state_;
    }
    co_return co_await loadInstalled(spec, *installed);
}

// Follows download() up to the point where the file is in the store. With a pendingDigest the file
// must first prove itself in tryImported(); without one it is loaded like a downloaded file.
QCoro::Task<OnDeviceState> OnDeviceModelController::importModelFile(QString path) {
    if (!lastChoice_ || !lastChoice_->spec) co_return state_;
    const ModelSpec spec = *lastChoice_->spec;
    QPointer<OnDeviceModelController> self(this);
    setProgress(std::nullopt);
    setState(OnDeviceState::downloading);
    cancel_ = std::make_shared<DownloadCancelFlag>();
    std::optional<InstalledModel> installed;
    std::optional<DownloadError> failure;
    try {
        const ProgressCallback sink = progressSink();
        QCoro::Task<InstalledModel> importing = parts_.store->importModelFile(spec, path, sink, cancel_);
        installed = co_await std::move(importing);
    } catch (const DownloadError& error) {
        failure = error;
    }
    if (!self) co_return OnDeviceState::failed;
    if (failure) {
        // Unlike in download(), the error code does not matter for the state: a failed import
        // returns to needsDownload.
        fail(ModelFailure{ModelFailure::Kind::download, failure->code(), true}, OnDeviceState::needsDownload);
        co_return state_;
    }
    if (installed->pendingDigest) {
        setState(OnDeviceState::loading);
        QCoro::Task<std::optional<ModelFailure>> trying = tryImported(spec, *installed);
        const std::optional<ModelFailure> refused = co_await std::move(trying);
        if (!self) co_return OnDeviceState::failed;
        if (refused) {
            // The store drops the refused file before the failure is announced, so listeners react
            // after the cleanup.
            parts_.store->discardImport(spec);
            fail(*refused,
                 refused->kind == ModelFailure::Kind::runtime ? OnDeviceState::failed : OnDeviceState::needsDownload);
            co_return state_;
        }
        // The model answered and stays loaded.
        try {
            // The digest is accepted only after the model has answered. If the store fails at
            // this, the import is discarded as well.
            parts_.store->acceptImport(spec, *installed->pendingDigest);
        } catch (const DownloadError& error) {
            parts_.store->discardImport(spec);
            fail(ModelFailure{ModelFailure::Kind::download, error.code(), true}, OnDeviceState::needsDownload);
            co_return state_;
        }
        // Goes past loadInstalled(), which would load the same model a second time.
        co_return becomeReady();
    }
    co_return co_await loadInstalled(spec, *installed);
}

// Raises the flag that the running store call was given. The state stays as it is until that call
// returns, and before the first run there is no flag to raise.
void OnDeviceModelController::cancelDownload() {
    if (cancel_) cancel_->cancelled = true;
}

QCoro::Task<> switchOnDeviceModel(std::shared_ptr<OnDeviceModelController> controller, bool on) {
    if (!controller) co_return;
    if (on) {
        // The manifest comes first, so refresh() chooses from the newest one. If the fetch brings
        // nothing, the manifest in use serves.
        co_await controller->fetchManifest();
        co_await controller->refresh();
    } else {
        // The running transfer is told to stop before the runtime is freed. This branch sets no
        // state itself.
        controller->cancelDownload();
        try {
            co_await controller->runtime()->free();
        } catch (const OnDeviceError&) {
            // A worker that did not free in time has been ended.
        }
    }
}

const Provider<std::shared_ptr<OnDeviceModelController>> onDeviceModelProvider(
    "onDeviceModelProvider", [](Ref& ref) -> std::shared_ptr<OnDeviceModelController> {
        const std::shared_ptr<SettingsStore> settings = ref.read(settingsStoreProvider);
        const ServerConfig config = ref.watch(serverConfigProvider);
        // The assistant's address is preferred, then the API's; with neither, the URL is empty.
        const QUrl origin = config.assistantBaseUrl.value_or(config.apiBaseUrl.value_or(QUrl()));
        const std::shared_ptr<ConnectivitySource> connectivity = ref.read(connectivitySourceProvider);
        ModelStore::Options options;
        options.directory =
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/models");
        options.filesBaseUrl = modelFilesBaseUrl(origin);
        options.httpClientFor = ref.watch(httpClientFactoryProvider);
        // The network is asked at the time of each call, not once when the store is built.
        options.isOnWifi = [connectivity] { return onWifiOrEthernet(connectivity); };

        OnDeviceModelController::Parts parts;
        parts.runtime = ref.watch(llmRuntimeProvider);
        parts.store = std::make_shared<ModelStore>(std::move(options));
        ProviderContainer* container = &ref.container();
        // The client is read anew for each manifest fetch. The plain container pointer must stay
        // valid as long as the controller may fetch.
        parts.manifestClient = [container] { return container->read(assistantApiClientProvider); };
        parts.warmUpPrompt = [] { return intentSystemPrompt(); };
        auto controller = std::make_shared<OnDeviceModelController>(std::move(parts));
        // Weak, so the dispose callback does not itself keep the controller alive.
        std::weak_ptr<OnDeviceModelController> weak = controller;
        ref.onDispose([weak] {
            if (auto c = weak.lock()) {
                c->cancelDownload();
                // Disposal does not wait for the runtime to be freed; the task holds the runtime
                // alone, not the controller.
                spawn(
                    [](std::shared_ptr<LlmRuntime> runtime) -> QCoro::Task<> {
                        try {
                            co_await runtime->free();
                        } catch (const OnDeviceError&) {
                            // Ended at its limit.
                        }
                    }(c->runtime()),
                    QStringLiteral("ondevice.free"));
            }
        });
        // The controller is returned without waiting for this start, so its users follow
        // stateChanged for the outcome.
        if (settings->onDeviceAiEnabled())
            spawn(switchOnDeviceModel(controller, true), QStringLiteral("ondevice.start"));
        return controller;
    });

}  // namespace orvel::ondevice
