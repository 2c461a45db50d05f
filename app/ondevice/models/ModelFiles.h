#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QFile>
#include <QString>
#include <atomic>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "data/hash/Sha256.h"

namespace orvel::ondevice {

struct DownloadCancelFlag {
    std::atomic<bool> cancelled = false;
};

// Runs `work` on the model files' thread (one thread, jobs in the order given) and resumes on the
// awaiting thread through its event loop.
void startOnFileThread(std::function<void()> work);
// Calls `callback` on the thread that owns the model files' calls (the UI thread), later.
void postHome(std::function<void()> callback);

template <typename T>
struct OnFileThread {
    std::function<T()> work;
    std::optional<T> result;
    std::exception_ptr failure;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting) {
        startOnFileThread([this, awaiting] {
            try {
                result = work();
            } catch (...) {
                failure = std::current_exception();
            }
            postHome([awaiting] { awaiting.resume(); });
        });
    }
    T await_resume() {
        if (failure) std::rethrow_exception(failure);
        return std::move(*result);
    }
};

// How a copy or a hash of a model file ended.
enum class FileJobEnd { done, cancelled, sourceLost, writeFailed };

struct FileJobResult {
    FileJobEnd end = FileJobEnd::done;
    QString digest;  // 64 lower-case hex digits when done
};

// Progress of a file job in bytes, called on the UI thread.
using BytesProgress = std::function<void(qint64 done)>;

// Copies `expectedSize` bytes of `from` into `to` (made anew; runs of zeros stay holes) and hashes
// them, on the file thread in 4 MiB chunks. Anything but done removes `to`.
QCoro::Task<FileJobResult> copyAndHashFile(QString from, QString to, qint64 expectedSize,
                                           std::shared_ptr<DownloadCancelFlag> cancel, BytesProgress progress);
// Hashes the whole file on the file thread; sourceLost when it cannot be read to `expectedSize`.
QCoro::Task<FileJobResult> hashModelFile(QString path, qint64 expectedSize, std::shared_ptr<DownloadCancelFlag> cancel,
                                         BytesProgress progress);

// Appends chunks to a file and hashes them on the file thread, in the order given; the digest
// covers what the file held before as well.
class ChunkWriter {
public:
    // `append` keeps the file's contents (hashed first), else the file is made anew.
    ChunkWriter(QString path, bool append);
    ~ChunkWriter();
    ChunkWriter(const ChunkWriter&) = delete;
    ChunkWriter& operator=(const ChunkWriter&) = delete;

    void add(QByteArray chunk);
    // A write or the first read failed.
    bool failed() const;
    // Waits for every chunk, closes the file: the digest, or none after a failure.
    QCoro::Task<std::optional<QString>> finish();

private:
    struct State {
        QFile file;
        data::Sha256 digest;
        std::atomic<bool> failed = false;
    };
    std::shared_ptr<State> state_;
};

}  // namespace orvel::ondevice
