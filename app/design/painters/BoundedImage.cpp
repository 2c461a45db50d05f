/*
 * Decodes image bytes, scaled down towards a pixel limit, either directly or on a pool of two
 * threads. The background path awaits a DecodeRun: suspending queues the decode on the pool, and
 * the result resumes the coroutine through a queued call on the asking thread, which therefore
 * needs a running event loop. Input that is refused or cannot be read gives a null QImage.
 */
#include "design/painters/BoundedImage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QThreadPool>
#include <cmath>
#include <coroutine>
#include <cstring>

#include "core/async/WorkerThreads.h"

namespace orvel::design {

QImage decodeBoundedImage(const QByteArray& bytes, qint64 maxPixels) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return {};
    // Widened before multiplying, since the product of two int sides can overflow int.
    const qint64 pixels = qint64(size.width()) * qint64(size.height());
    if (pixels > (qint64(1) << 31)) return {};
    const bool scalesWhileDecoding = reader.format() == "jpeg" || reader.format() == "jpg";
    // Other formats are held at full size before scaling, so large ones are refused before any
    // pixels are read.
    if (!scalesWhileDecoding && pixels > kMaxUnscalablePixels) return {};
    if (pixels > maxPixels) {
        // The square root, because the factor applies to both sides: 4000 x 3000 with a limit of 3
        // million gives 0.5, so 2000 x 1500.
        const double factor = std::sqrt(double(maxPixels) / double(pixels));
        reader.setScaledSize(QSize(std::max(1, int(size.width() * factor)), std::max(1, int(size.height() * factor))));
    }
    QImage image;
    if (!reader.read(&image)) return {};
    return image;
}

// Two threads: a screenful of photos decodes in parallel while the interface thread stays free. They
// live to the end of the process, which waits for the last decode.
QThreadPool& imageDecodeThreads() {
    static QThreadPool& pool = workerthreads::lastingPool(2);
    return pool;
}

namespace {

// Where a decode resumes: one object per asking thread, living on that thread.
QObject* decodeHome() {
    thread_local QObject* context = new QObject;
    return context;
}

struct DecodeRun {
    QByteArray bytes;
    qint64 maxPixels;
    DecodedBytes after;
    QImage image;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting) {
        // Must be taken here, on the asking thread; inside the job it would belong to the pool
        // thread.
        QObject* home = decodeHome();
        imageDecodeThreads().start([this, awaiting, home] {
            image = decodeBoundedImage(bytes, maxPixels);
            if (after == DecodedBytes::wipe && !bytes.isEmpty())
                std::memset(bytes.data(), 0, static_cast<size_t>(bytes.size()));
            bytes = QByteArray();
            // Has to be the job's last step: once the coroutine resumes, this DecodeRun may be
            // gone.
            QMetaObject::invokeMethod(
                home, [awaiting] { awaiting.resume(); }, Qt::QueuedConnection);
        });
    }
    QImage await_resume() { return std::move(image); }
};

}  // namespace

QCoro::Task<QImage> decodeBoundedImageInBackground(QByteArray bytes, qint64 maxPixels, DecodedBytes after) {
    workerthreads::started();
    struct InFlight {
        ~InFlight() { workerthreads::ended(); }
    } inFlight;
    DecodeRun run{std::move(bytes), maxPixels, after, {}};
    co_return co_await run;
}

}  // namespace orvel::design
