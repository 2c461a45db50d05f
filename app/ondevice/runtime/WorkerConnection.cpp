/*
 * Runs the worker as a child process and pairs its replies with requests purely by order.
 * request() queues a promise and writes a frame; deliverReplies() completes the oldest promise
 * with each message read. lose() fails whatever is still waiting, and the connection never becomes
 * alive again.
 */
#include "ondevice/runtime/WorkerConnection.h"

#include <QCoroFuture>
#include <QDir>

#include "ondevice/runtime/LlmRuntime.h"

namespace orvel::ondevice {

WorkerProcess::WorkerProcess(const QString& program, const QStringList& arguments) {
    process_.setProgram(program);
    process_.setArguments(arguments);
    process_.setStandardErrorFile(QProcess::nullDevice());
    connect(&process_, &QProcess::readyReadStandardOutput, this, &WorkerProcess::readReplies);
    connect(&process_, &QProcess::finished, this, &WorkerProcess::lose);
    // QProcess does not emit finished when the program cannot be started, so that case has to
    // arrive here.
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart || error == QProcess::Crashed) lose();
    });
    process_.start(QIODevice::ReadWrite);
}

WorkerProcess::~WorkerProcess() {
    // Disconnected first, because kill() waits for the process to end and its signals would
    // otherwise call back into an object being destroyed.
    disconnect(&process_, nullptr, this, nullptr);
    kill();
    lose();
}

QCoro::Task<nlohmann::json> WorkerProcess::request(nlohmann::json message) {
    if (!alive_) throw OnDeviceError(QStringLiteral("worker_lost"), QStringLiteral("процесс модели завершился"));
    auto promise = std::make_shared<QPromise<Reply>>();
    promise->start();
    QFuture<Reply> future = promise->future();
    // Queued in the same order as the frames are written, since replies carry no other link to
    // their request.
    pending_.push_back(promise);
    const std::string frame = encodeWorkerFrame(message);
    process_.write(frame.data(), qint64(frame.size()));
    const Reply reply = co_await future;
    if (reply.lost) throw OnDeviceError(QStringLiteral("worker_lost"), QStringLiteral("процесс модели завершился"));
    co_return reply.map;
}

void WorkerProcess::kill() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        // Blocks for at most one second. The finished signal may already have run lose() by then;
        // the call below then finds nothing left to fail.
        process_.waitForFinished(1000);
    }
    lose();
}

void WorkerProcess::readReplies() {
    deliverReplies();
    // A message still left has no request waiting for it, so the pairing by order can no longer be
    // relied on, just as with a broken stream.
    if (reader_.broken() || reader_.hasMessage()) kill();
}

void WorkerProcess::deliverReplies() {
    const QByteArray bytes = process_.readAllStandardOutput();
    reader_.append(bytes.constData(), std::size_t(bytes.size()));
    while (reader_.hasMessage() && !pending_.empty()) {
        auto promise = std::move(pending_.front());
        pending_.pop_front();
        promise->addResult(Reply{false, reader_.takeMessage()});
        promise->finish();
    }
}

void WorkerProcess::lose() {
    // Replies that arrived before the process ended still complete their requests; only the rest
    // are reported lost.
    if (alive_) deliverReplies();
    alive_ = false;
    while (!pending_.empty()) {
        auto promise = std::move(pending_.front());
        // Removed before it is completed, so a nested call cannot complete the same promise twice.
        pending_.pop_front();
        promise->addResult(Reply{true, {}});
        promise->finish();
    }
}

WorkerLauncher workerProcessLauncher(const QString& programDir, const QStringList& arguments) {
    const QString program = QDir(programDir).absoluteFilePath(QStringLiteral("orvel-llm-worker"));
    // Each call of the launcher starts a new process.
    return [program, arguments]() -> std::shared_ptr<WorkerConnection> {
        return std::make_shared<WorkerProcess>(program, arguments);
    };
}

}  // namespace orvel::ondevice
