#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QSize>

class QThreadPool;

namespace orvel::design {

// The most pixels a received picture is decoded to (a 2,048 x 2,048 square's worth); larger ones are
// scaled down while they decode, never decoded whole first.
inline constexpr qint64 kMaxDecodedPixels = 2048LL * 2048LL;

// The most pixels a picture of a format that cannot scale while it decodes (PNG, GIF, WebP...) may
// have: such a file is decoded whole before it is scaled, so a larger one is refused.
inline constexpr qint64 kMaxUnscalablePixels = 4096LL * 4096LL;

// Decodes `bytes` after reading only the header: a picture of more than `maxPixels` pixels is scaled
// down to the largest size within that bound that keeps its aspect ratio (JPEG while it decodes).
// A null image for bytes that are no picture, a header without a size, a size of more than 2^31
// pixels, or a picture of another format above kMaxUnscalablePixels.
QImage decodeBoundedImage(const QByteArray& bytes, qint64 maxPixels = kMaxDecodedPixels);

// What to do with the bytes handed to the decode thread once the picture is out.
enum class DecodedBytes { keep, wipe };

// decodeBoundedImage on a decode thread of its own; resumes on the calling thread through its event
// loop. With `wipe` the bytes are overwritten with zeros there: hand over a copy no one else shares.
// The threads decodes run on (two).
QThreadPool& imageDecodeThreads();

QCoro::Task<QImage> decodeBoundedImageInBackground(QByteArray bytes, qint64 maxPixels = kMaxDecodedPixels,
                                                   DecodedBytes after = DecodedBytes::keep);

}  // namespace orvel::design
