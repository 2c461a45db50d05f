/*
 * Copies, hashes and appends to model files on one worker thread. The coroutines wrap blocking
 * helpers in OnFileThread, whose resume is posted back to the application's thread, and progress
 * takes the same route. Copying and hashing poll a shared cancel flag between chunks. ChunkWriter
 * keeps its file, running digest and failure flag in a State that the queued jobs own jointly;
 * chunks must be added in file order, with finish last.
 */
#include "ondevice/models/ModelFiles.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <algorithm>
#include <cstring>

#include "core/async/WorkerThreads.h"

namespace orvel::ondevice {
namespace {

constexpr qint64 kChunk = 4 * 1024 * 1024;

// One thread, so the jobs of one file run in the order given. It lives to the end of the process;
// the application waits for its last job before it goes.
QThreadPool& fileThread() {
    static QThreadPool& pool = workerthreads::lastingPool(1);
    return pool;
}

// Compares with one shared block of kChunk zeros, so a longer count gives false instead of reading
// past that block.
bool allZero(const char* bytes, qint64 count) {
    static const QByteArray zeros(kChunk, '\0');
    return count <= kChunk && std::memcmp(bytes, zeros.constData(), std::size_t(count)) == 0;
}

// Reads up to `count` bytes; fewer only at the end of the file or on a read error.
qint64 readFully(QFile& file, char* into, qint64 count) {
    qint64 done = 0;
    while (done < count) {
        // A read may give less than asked. Zero at the end and -1 on an error both stop the loop,
        // so callers compare the total with what they wanted.
        const qint64 n = file.read(into + done, count - done);
        if (n <= 0) break;
        done += n;
    }
    return done;
}

void report(const BytesProgress& progress, qint64 done) {
    if (progress) postHome([progress, done] { progress(done); });
}

FileJobResult copyAndHash(const QString& from, const QString& to, qint64 expectedSize, DownloadCancelFlag* cancel,
                          const BytesProgress& progress) {
    QFile source(from);
    QFile target(to);
    // The target is closed before it is removed, so no half-written copy stays under the final
    // name.
    const auto fail = [&](FileJobEnd end) {
        target.close();
        QFile::remove(to);
        return FileJobResult{end, {}};
    };
    if (!source.open(QIODevice::ReadOnly)) return FileJobResult{FileJobEnd::sourceLost, {}};
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate)) return fail(FileJobEnd::writeFailed);
    data::Sha256 digest;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    qint64 done = 0;
    while (done < expectedSize) {
        // Checked once per chunk, so a cancel waits for at most one chunk of work. A null flag
        // means the job cannot be cancelled.
        if (cancel && cancel->cancelled) return fail(FileJobEnd::cancelled);
        // The last chunk is cut to what remains: 10 MiB is read as 4, 4 and 2 MiB. A short read
        // then means that the source shrank or failed.
        const qint64 want = std::min(kChunk, expectedSize - done);
        const qint64 got = readFully(source, buffer.data(), want);
        if (got != want) return fail(FileJobEnd::sourceLost);
        // Zeros are hashed even when they are not written, so the digest covers the full contents.
        digest.add(buffer.constData(), got);
        if (allZero(buffer.constData(), got)) {
            // A hole: the length is set at the end.
            if (!target.seek(done + got)) return fail(FileJobEnd::writeFailed);
        } else if (target.write(buffer.constData(), got) != got) {
            return fail(FileJobEnd::writeFailed);
        }
        done += got;
        report(progress, done);
    }
    // More bytes than expected: the file changed under the copy.
    if (readFully(source, buffer.data(), 1) != 0) return fail(FileJobEnd::sourceLost);
    // Seeking alone does not lengthen a file. If the last 2 MiB of 10 are zeros, the target is 8
    // MiB long until this resize.
    if (!target.resize(expectedSize) || !target.flush()) return fail(FileJobEnd::writeFailed);
    target.close();
    // Closing can fail as well, so the error is read once more before the copy counts as done.
    if (target.error() != QFileDevice::NoError) return fail(FileJobEnd::writeFailed);
    return FileJobResult{FileJobEnd::done, digest.hexDigest()};
}

// The size is compared before any reading, so a file of the wrong length ends as sourceLost
// without the cost of hashing it.
FileJobResult hash(const QString& path, qint64 expectedSize, DownloadCancelFlag* cancel,
                   const BytesProgress& progress) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != expectedSize)
        return FileJobResult{FileJobEnd::sourceLost, {}};
    data::Sha256 digest;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    qint64 done = 0;
    while (done < expectedSize) {
        if (cancel && cancel->cancelled) return FileJobResult{FileJobEnd::cancelled, {}};
        const qint64 want = std::min(kChunk, expectedSize - done);
        if (readFully(file, buffer.data(), want) != want) return FileJobResult{FileJobEnd::sourceLost, {}};
        digest.add(buffer.constData(), want);
        done += want;
        report(progress, done);
    }
    return FileJobResult{FileJobEnd::done, digest.hexDigest()};
}

}  // namespace

void startOnFileThread(std::function<void()> work) { fileThread().start(std::move(work)); }

// Queued even when called on the application's own thread, so the callback runs from the event
// loop and not inside the caller.
void postHome(std::function<void()> callback) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(callback), Qt::QueuedConnection);
}

QCoro::Task<FileJobResult> copyAndHashFile(QString from, QString to, qint64 expectedSize,
                                           std::shared_ptr<DownloadCancelFlag> cancel, BytesProgress progress) {
    // The awaitable is named (GCC 12: core/async/Spawn.cpp).
    OnFileThread<FileJobResult> job{[from, to, expectedSize, cancel, progress] {
                                        // The lambda holds its own share of the cancel flag, which
                                        // keeps the raw pointer valid for the whole job.
                                        return copyAndHash(from, to, expectedSize, cancel.get(), progress);
                                    },
                                    {},
                                    {}};
    // The file thread writes the result into the job in this coroutine's frame, so the frame has
    // to last until the resume.
    FileJobResult result = co_await job;
    co_return result;
}

QCoro::Task<FileJobResult> hashModelFile(QString path, qint64 expectedSize, std::shared_ptr<DownloadCancelFlag> cancel,
                                         BytesProgress progress) {
    OnFileThread<FileJobResult> job{
        [path, expectedSize, cancel, progress] { return hash(path, expectedSize, cancel.get(), progress); }, {}, {}};
    FileJobResult result = co_await job;
    co_return result;
}

ChunkWriter::ChunkWriter(QString path, bool append) : state_(std::make_shared<State>()) {
    // Opening is the first queued job: the constructor returns at once, later chunks wait behind
    // it, and an open error shows only through failed() or finish().
    startOnFileThread([state = state_, path, append] {
        state->file.setFileName(path);
        if (append) {
            QByteArray buffer(kChunk, Qt::Uninitialized);
            // Opening read-only does not create a file, so appending to a missing one marks the
            // writer as failed.
            if (!state->file.open(QIODevice::ReadOnly)) {
                state->failed = true;
                return;
            }
            for (qint64 n; (n = state->file.read(buffer.data(), kChunk)) > 0;) state->digest.add(buffer.constData(), n);
            // The loop ends alike at the end of the file and on a read error; error() tells them
            // apart.
            if (state->file.error() != QFileDevice::NoError) state->failed = true;
            state->file.close();
        }
        if (!state->failed &&
            !state->file.open(append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate))
            state->failed = true;
    });
}

// Returns without waiting. The queued jobs share State, so chunks still in line are written after
// the writer itself is gone.
ChunkWriter::~ChunkWriter() {
    // The file closes on the file thread once its queued chunks are written.
    startOnFileThread([state = state_] { state->file.close(); });
}

void ChunkWriter::add(QByteArray chunk) {
    startOnFileThread([state = state_, chunk = std::move(chunk)] {
        // A failure is final: later chunks are dropped, since writing them would leave a gap in
        // the file.
        if (state->failed) return;
        state->digest.add(chunk);
        // Flushing after each chunk brings a write error out here, not at some later chunk.
        if (state->file.write(chunk) != chunk.size() || !state->file.flush()) state->failed = true;
    });
}

// False covers only the jobs that have run so far; queued chunks may still fail.
bool ChunkWriter::failed() const { return state_->failed; }

QCoro::Task<std::optional<QString>> ChunkWriter::finish() {
    // The local share keeps State alive if the writer is destroyed during the wait.
    std::shared_ptr<State> state = state_;
    OnFileThread<std::optional<QString>> job{[state]() -> std::optional<QString> {
                                                 if (!state->failed && !state->file.flush()) state->failed = true;
                                                 state->file.close();
                                                 if (state->failed) return std::nullopt;
                                                 return state->digest.hexDigest();
                                             },
                                             {},
                                             {}};
    std::optional<QString> digest = co_await job;
    co_return digest;
}

}  // namespace orvel::ondevice
