/*
 * Keeps a language model in a separate worker process and talks to it in JSON requests. load()
 * starts a worker and remembers the model's path and options; warm() and generate() pass through
 * queued(), which sends one request at a time and restarts a dead worker on the way. free() and
 * the give-up in workerLost() raise generation_, so a coroutine that saved the number before
 * suspending can tell afterwards that its model is gone. load() runs free() first, and free()
 * waits for a running load and for the queue before asking the worker to release the model.
 */
#include "ondevice/runtime/LlamaWorkerClient.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFileInfo>
#include <QPromise>
#include <QScopeGuard>

#include "ondevice/runtime/ChatPrompt.h"

namespace orvel::ondevice {
namespace {

using json = nlohmann::json;

// Falls back to "generate_failed" when the error field is not a string, and to an empty message
// when "msg" is absent or not a string.
OnDeviceError replyError(const json& reply) {
    const json& msg = reply.contains("msg") ? reply["msg"] : json();
    return OnDeviceError(QString::fromStdString(reply["error"].is_string() ? reply["error"].get<std::string>()
                                                                           : std::string("generate_failed")),
                         msg.is_string() ? QString::fromStdString(msg.get<std::string>()) : QString());
}

const json& integerField(const json& reply, const char* key) {
    const auto it = reply.find(key);
    if (it == reply.end() || !it->is_number_integer())
        throw std::invalid_argument(std::string("reply \"") + key + "\" is not an integer");
    return *it;
}

// Already started and held by a shared pointer, so a copyable scope guard can own it and finish it
// on whichever path leaves the coroutine.
std::shared_ptr<QPromise<void>> startedPromise() {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    return promise;
}

}  // namespace

LlamaWorkerClient::LlamaWorkerClient(QString libraryDir, WorkerLauncher launcher, TimerFactory& timers)
    : libraryDir_(std::move(libraryDir)),
      launcher_(std::move(launcher)),
      timers_(timers),
      queueTail_(QtFuture::makeReadyFuture()),
      loading_(QtFuture::makeReadyFuture()) {}

QCoro::Task<json> LlamaWorkerClient::send(std::shared_ptr<WorkerConnection> worker, json request, qint64 limitMs) {
    std::unique_ptr<TimerHandle> limit;
    auto expired = std::make_shared<bool>(false);
    if (limitMs > 0)
        limit = timers_.singleShot(limitMs, [worker, expired] {
            *expired = true;
            // Killing the worker is what ends the wait below: the pending request then fails with
            // "worker_lost".
            worker->kill();
        });
    json reply;
    try {
        reply = co_await worker->request(std::move(request));
    } catch (const OnDeviceError& error) {
        // Only the flag tells a worker killed by this limit from one that died by itself. With a
        // limit of 60000 ms the message names 60 s.
        if (*expired && error.code() == QLatin1String("worker_lost"))
            throw OnDeviceError(QStringLiteral("timeout"),
                                QStringLiteral("модель не ответила за %1 с").arg(limitMs / 1000));
        throw;
    }
    // An "error" field that is null counts as success.
    if (reply.contains("error") && !reply["error"].is_null()) throw replyError(reply);
    co_return reply;
}

QCoro::Task<std::shared_ptr<WorkerConnection>> LlamaWorkerClient::startWorker(Model model) {
    std::shared_ptr<WorkerConnection> worker = launcher_();
    // Published while the load request runs, so that free() can reach this worker when its
    // deadline passes.
    starting_ = worker;
    const auto clearStarting = qScopeGuard([this, worker] {
        // A later start may have put its own worker here, which must stay.
        if (starting_ == worker) starting_.reset();
    });
    json request = {{"op", "load"},
                    {"lib", libraryDir_.toStdString()},
                    {"model", model.path.toStdString()},
                    {"ctx", model.options.contextLength},
                    {"batch", model.options.batchSize},
                    {"threads", threads_}};
    try {
        co_await send(worker, std::move(request), kLoadLimitMs);
    } catch (const OnDeviceError& error) {
        worker->kill();
        // A process that died or ran out of time becomes "load_failed"; an error the worker itself
        // replied keeps its code.
        if (error.code() == QLatin1String("worker_lost") || error.code() == QLatin1String("timeout"))
            throw OnDeviceError(QStringLiteral("load_failed"),
                                QStringLiteral("процесс модели завершился при загрузке"));
        throw;
    } catch (...) {
        worker->kill();
        throw;
    }
    co_return worker;
}

QCoro::Task<> LlamaWorkerClient::load(QString modelPath, PromptFormat format, std::optional<QString> adapterPath,
                                      LoadOptions options) {
    if (adapterPath)
        throw OnDeviceError(QStringLiteral("load_failed"),
                            QStringLiteral("адаптер LoRA сливается с моделью при экспорте (ONDEVICE.md)"));
    // An adapter is refused above this point, so that failure leaves the current model loaded. The
    // number is read after free() because free() raises it.
    co_await free();
    const quint64 generation = generation_;
    auto done = startedPromise();
    loading_ = done->future();
    const auto finish = qScopeGuard([done] { done->finish(); });
    format_ = format;
    threads_ = defaultThreadCount();
    const Model model{modelPath, options};
    std::shared_ptr<WorkerConnection> worker = co_await startWorker(model);
    if (generation != generation_) {
        // Freed while loading: the new model is released as soon as it exists.
        worker->kill();
        throw OnDeviceError(QStringLiteral("load_failed"), QStringLiteral("модель освобождена во время загрузки"));
    }
    worker_ = std::move(worker);
    model_ = model;
    losses_ = 0;
}

// Waits for the request ahead, then sends this one. The new tail is stored before the first
// suspension, so requests A, B and C wait on each other in call order. The guard finishes this
// link on failure too, so those behind still get their turn.
QCoro::Task<json> LlamaWorkerClient::queued(json request) {
    QFuture<void> previous = queueTail_;
    auto done = startedPromise();
    queueTail_ = done->future();
    const auto finish = qScopeGuard([done] { done->finish(); });
    // Taken before waiting, so the request stays with the model it was made for even when free()
    // empties worker_ in the meantime.
    std::shared_ptr<WorkerConnection> worker = worker_;
    const quint64 generation = generation_;
    co_await previous;
    if (!worker || !worker->alive()) {
        // The worker died under an earlier request: start it again with the same model.
        if (generation != generation_ || !model_) throw OnDeviceError(QStringLiteral("not_loaded"));
        // An earlier request in the queue may have restarted the worker already. If A loses worker
        // 1 and B starts worker 2, C still holds worker 1 but finds worker 2 alive and uses it.
        if (worker_ == worker || !worker_ || !worker_->alive()) {
            std::shared_ptr<WorkerConnection> restarted;
            try {
                restarted = co_await startWorker(*model_);
            } catch (const OnDeviceError&) {
                // A failed restart counts as a loss as well, once, because it leaves before the
                // second catch.
                workerLost(generation);
                throw;
            }
            // The model was freed during the restart, so the new process must not be stored or
            // left running.
            if (generation != generation_) {
                restarted->kill();
                throw OnDeviceError(QStringLiteral("not_loaded"));
            }
            worker_ = std::move(restarted);
        }
        worker = worker_;
    }
    try {
        co_return co_await send(worker, std::move(request), kRequestLimitMs);
    } catch (const OnDeviceError& error) {
        // Other codes are errors the worker replied; it stays up and no loss is counted.
        if (error.code() == QLatin1String("worker_lost") || error.code() == QLatin1String("timeout")) {
            worker->kill();
            workerLost(generation);
        }
        throw;
    }
}

// Losses from an earlier model are ignored. Successful requests do not reset the count, only a
// load does: losses 1 and 2 return here, the third gives up.
void LlamaWorkerClient::workerLost(quint64 generation) {
    if (generation != generation_ || !model_) return;
    if (++losses_ < kLossLimit) return;
    // Requests still queued now fail with "not_loaded" instead of restarting the worker. The
    // report comes last, so the handler already sees the runtime unloaded.
    ++generation_;
    model_.reset();
    if (std::shared_ptr<WorkerConnection> worker = std::exchange(worker_, nullptr)) worker->kill();
    reportGiveUp(
        OnDeviceError(QStringLiteral("crashed"),
                      QStringLiteral("процесс модели завершился %1 раза за время работы модели").arg(kLossLimit)));
}

// Without a model this does nothing, unlike generate(). The prefix is built by the same call as in
// generate(), so both requests carry identical text for the same system prompt.
QCoro::Task<> LlamaWorkerClient::warm(QString systemPrompt) {
    if (!model_) co_return;
    json message = {{"op", "warm"}, {"prefix", promptPrefix(format_, systemPrompt).toStdString()}};
    co_await queued(std::move(message));
}

QCoro::Task<GenerationResult> LlamaWorkerClient::generate(GenerationRequest request) {
    if (!model_) throw OnDeviceError(QStringLiteral("not_loaded"));
    json message = {
        {"op", "gen"},
        {"prompt", formatChatPrompt(format_, request.systemPrompt, request.userText).toStdString()},
        {"prefix", promptPrefix(format_, request.systemPrompt).toStdString()},
        {"grammar", request.grammar ? json(request.grammar->toStdString()) : json()},
        {"max", request.maxTokens},
    };
    const json reply = co_await queued(std::move(message));
    // The numbers are only checked, not returned; a reply without them is rejected as malformed.
    for (const char* key : {"pms", "cached", "pt", "ot", "ms"}) integerField(reply, key);
    if (!reply.contains("text") || !reply["text"].is_string())
        throw std::invalid_argument("reply \"text\" is not text");
    // Optional: a missing or non-boolean "limit" reads as false.
    const auto limit = reply.find("limit");
    co_return GenerationResult{QString::fromStdString(reply["text"].get<std::string>()),
                               limit != reply.end() && limit->is_boolean() && limit->get<bool>()};
}

QCoro::Task<> LlamaWorkerClient::free() {
    // Raised before any wait, so a load or restart in progress discards its worker when it
    // resumes, and isLoaded() turns false at once.
    ++generation_;
    std::shared_ptr<WorkerConnection> worker = std::exchange(worker_, nullptr);
    model_.reset();
    // Whatever still runs when the limit passes (a load, a request, the free itself) ends with its worker.
    auto expired = std::make_shared<bool>(false);
    std::weak_ptr<WorkerConnection> starting = starting_;
    // One deadline covers all the waits below, which is why the "free" request is sent without a
    // limit of its own.
    const std::unique_ptr<TimerHandle> deadline = timers_.singleShot(kFreeLimitMs, [expired, worker, starting] {
        *expired = true;
        if (worker) worker->kill();
        if (auto s = starting.lock()) s->kill();
    });
    QFuture<void> loading = loading_;
    co_await loading;
    if (!worker) co_return;
    QFuture<void> tail = queueTail_;
    co_await tail;
    // The queue may have drained only because the deadline killed the worker.
    if (*expired) {
        worker->kill();
        throw OnDeviceError(QStringLiteral("timeout"), QStringLiteral("модель не освободилась за 5 с"));
    }
    // A dead process holds nothing to release, so this is success.
    if (!worker->alive()) co_return;
    json message = {{"op", "free"}};
    try {
        co_await send(worker, std::move(message));
    } catch (const OnDeviceError& error) {
        worker->kill();
        if (*expired) throw OnDeviceError(QStringLiteral("timeout"), QStringLiteral("модель не освободилась за 5 с"));
        throw;
    } catch (...) {
        worker->kill();
        throw;
    }
    // The process is ended even after a successful release; the next load starts a new one.
    worker->kill();
}

// canonicalFilePath() resolves symbolic links and is empty when the path does not exist. Both the
// library and an executable worker must be present.
std::optional<QString> findLlamaLibraryDir() {
    const QString dir = QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath();
    if (dir.isEmpty()) return std::nullopt;
    if (!QFileInfo::exists(dir + QStringLiteral("/libllama.so")) ||
        !QFileInfo(dir + QStringLiteral("/orvel-llm-worker")).isExecutable())
        return std::nullopt;
    return dir;
}

const Provider<std::shared_ptr<LlmRuntime>> llmRuntimeProvider(
    "llmRuntimeProvider", [](Ref&) -> std::shared_ptr<LlmRuntime> {
        if (const std::optional<QString> dir = findLlamaLibraryDir())
            return std::make_shared<LlamaWorkerClient>(*dir, workerProcessLauncher(*dir));
        return std::make_shared<UnsupportedRuntime>();
    });

}  // namespace orvel::ondevice
