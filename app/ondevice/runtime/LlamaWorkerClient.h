#pragma once

#include <QFuture>
#include <QString>
#include <memory>
#include <optional>

#include "core/async/Clock.h"
#include "ondevice/runtime/LlmRuntime.h"
#include "ondevice/runtime/WorkerConnection.h"

namespace orvel::ondevice {

// The runtime over a model worker process. Requests are queued and reach the worker one at a time in
// call order; load and free take no place in the queue, free waits for it at most its own limit. A
// request that runs past its limit ends the worker. A worker that dies is started again, with the
// same model, by the next request; after three losses in one model's life the model is given up.
class LlamaWorkerClient : public LlmRuntime {
public:
    LlamaWorkerClient(QString libraryDir, WorkerLauncher launcher, TimerFactory& timers = systemTimers());

    bool isLoaded() const override { return model_.has_value(); }
    QCoro::Task<> load(QString modelPath, PromptFormat format, std::optional<QString> adapterPath,
                       LoadOptions options) override;
    QCoro::Task<> warm(QString systemPrompt) override;
    QCoro::Task<GenerationResult> generate(GenerationRequest request) override;
    QCoro::Task<> free() override;

    // The running worker's process id, 0 when none.
    qint64 workerProcessId() const { return worker_ && worker_->alive() ? worker_->processId() : 0; }
    int threads() const { return threads_; }

    static constexpr qint64 kLoadLimitMs = 120'000;
    static constexpr qint64 kFreeLimitMs = 5'000;
    static constexpr qint64 kRequestLimitMs = 60'000;
    static constexpr int kLossLimit = 3;

private:
    struct Model {
        QString path;
        LoadOptions options;
    };
    QCoro::Task<std::shared_ptr<WorkerConnection>> startWorker(Model model);
    QCoro::Task<nlohmann::json> send(std::shared_ptr<WorkerConnection> worker, nlohmann::json request,
                                     qint64 limitMs = 0);
    QCoro::Task<nlohmann::json> queued(nlohmann::json request);
    // A request of this model's life ended with its worker: counts it, gives the model up at the limit.
    void workerLost(quint64 generation);

    QString libraryDir_;
    WorkerLauncher launcher_;
    TimerFactory& timers_;
    PromptFormat format_ = PromptFormat::chatmlNoThink;
    int threads_ = 0;
    std::optional<Model> model_;
    std::shared_ptr<WorkerConnection> worker_;
    std::shared_ptr<WorkerConnection> starting_;
    int losses_ = 0;
    QFuture<void> queueTail_;
    QFuture<void> loading_;
    quint64 generation_ = 0;
};

// The folder of the running program when llama.cpp and the worker lie in it, else none.
std::optional<QString> findLlamaLibraryDir();

}  // namespace orvel::ondevice
