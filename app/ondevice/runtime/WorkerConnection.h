#pragma once

#include <QCoroTask>
#include <QObject>
#include <QProcess>
#include <QPromise>
#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "ondevice/runtime/WorkerFrames.h"

namespace orvel::ondevice {

// One running model worker: each request map gets exactly one reply map, in order.
class WorkerConnection {
public:
    virtual ~WorkerConnection() = default;
    // Fails with OnDeviceError "worker_lost" when the worker ends before it replies.
    virtual QCoro::Task<nlohmann::json> request(nlohmann::json message) = 0;
    // Ends the worker at once; a pending request fails with "worker_lost".
    virtual void kill() = 0;
    virtual bool alive() const = 0;
    virtual qint64 processId() const { return 0; }
};

using WorkerLauncher = std::function<std::shared_ptr<WorkerConnection>()>;

// The worker as a child process speaking framed maps on its standard input and output.
class WorkerProcess : public QObject, public WorkerConnection {
    Q_OBJECT
public:
    explicit WorkerProcess(const QString& program, const QStringList& arguments = {});
    ~WorkerProcess() override;

    QCoro::Task<nlohmann::json> request(nlohmann::json message) override;
    void kill() override;
    bool alive() const override { return alive_; }
    qint64 processId() const override { return process_.processId(); }

private:
    struct Reply {
        bool lost = false;
        nlohmann::json map;
    };
    void readReplies();
    void deliverReplies();
    void lose();

    QProcess process_;
    WorkerFrameReader reader_;
    std::deque<std::shared_ptr<QPromise<Reply>>> pending_;
    bool alive_ = true;
};

// Starts `orvel-llm-worker` from the given folder, with `arguments` (tests: "--test-mode=hang" or
// "--test-mode=crash").
WorkerLauncher workerProcessLauncher(const QString& programDir, const QStringList& arguments = {});

}  // namespace orvel::ondevice
