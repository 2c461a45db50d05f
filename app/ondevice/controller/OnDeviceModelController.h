#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "core/async/Clock.h"
#include "core/providers/Providers.h"
#include "ondevice/models/ModelManifest.h"
#include "ondevice/models/ModelStore.h"
#include "ondevice/runtime/LlmRuntime.h"

namespace orvel::ondevice {

enum class OnDeviceState { serverOnly, needsDownload, downloading, loading, ready, failed };

// The last failure the panel words: a download or import error, a runtime error, or another one.
struct ModelFailure {
    enum class Kind { download, runtime, other };
    Kind kind = Kind::other;
    QString code;
    bool fromImport = false;  // a file the user chose or dropped
};

// Decides whether the model runs on this computer and in which state it is: chooses it by memory,
// finds, downloads or imports its file, loads it and warms the intent prompt.
class OnDeviceModelController : public QObject {
    Q_OBJECT
public:
    struct Parts {
        std::shared_ptr<LlmRuntime> runtime;
        std::shared_ptr<ModelStore> store;
        std::function<MemoryInfo()> memory = [] { return readMemoryInfo(); };
        std::function<std::shared_ptr<data::ApiClient>()> manifestClient;  // none without a server
        std::function<QString()> warmUpPrompt;                             // empty: no warm-up
        ModelManifest manifest = builtInModelManifest();
        bool enabled = true;
        TimerFactory* timers = &systemTimers();
    };
    explicit OnDeviceModelController(Parts parts, QObject* parent = nullptr);

    OnDeviceState state() const { return state_; }
    const std::optional<DownloadProgress>& progress() const { return progress_; }
    const std::optional<ModelChoice>& lastChoice() const { return lastChoice_; }
    const std::optional<ModelFailure>& lastError() const { return lastError_; }
    const ModelManifest& manifest() const { return manifest_; }
    bool enabled() const { return parts_.enabled; }
    const std::shared_ptr<LlmRuntime>& runtime() const { return parts_.runtime; }

    // Whether the chosen model's digest is known, so it can be downloaded.
    bool canDownload() const;

    QCoro::Task<> fetchManifest();
    QCoro::Task<OnDeviceState> refresh();
    QCoro::Task<OnDeviceState> download();
    // With no known digest the copy is loaded and asked a short prompt before its digest is kept.
    QCoro::Task<OnDeviceState> importModelFile(QString path);
    // Stops a download, an import or the check of a kept file.
    void cancelDownload();

    static constexpr qint64 kManifestLimitMs = 5000;

signals:
    void stateChanged();
    void progressChanged();

private:
    QCoro::Task<OnDeviceState> loadInstalled(ModelSpec spec, InstalledModel installed);
    // Loads an imported copy and asks it a short prompt: none when it answered (it stays loaded).
    QCoro::Task<std::optional<ModelFailure>> tryImported(ModelSpec spec, InstalledModel installed);
    // Warms the intent prompt in the background and shows the model ready.
    OnDeviceState becomeReady();
    void fail(ModelFailure failure, OnDeviceState state);
    ProgressCallback progressSink();
    void setState(OnDeviceState state);
    void setProgress(std::optional<DownloadProgress> progress);

    Parts parts_;
    ModelManifest manifest_;
    OnDeviceState state_ = OnDeviceState::serverOnly;
    std::optional<DownloadProgress> progress_;
    std::optional<ModelChoice> lastChoice_;
    std::optional<ModelFailure> lastError_;
    std::shared_ptr<DownloadCancelFlag> cancel_;
};

// The application's controller, built on first use; starts with a manifest fetch and a refresh when
// on-device AI is on. Disposing it stops a download and frees the runtime.
extern const Provider<std::shared_ptr<OnDeviceModelController>> onDeviceModelProvider;

// The on-device switch: on fetches the manifest and refreshes, off stops a download and frees.
QCoro::Task<> switchOnDeviceModel(std::shared_ptr<OnDeviceModelController> controller, bool on);

}  // namespace orvel::ondevice
