/*
 * Holds private bytes and their decoded picture, and zeroes both on a wipe. `generation_` ties a
 * background decode to the bytes it began with, so a result that arrives after `set` or
 * `wipeBytes` is not stored.
 */
#include "media/private/WipeableBytes.h"

#include <cstring>
#include "design/painters/BoundedImage.h"

namespace orvel::media {

void WipeableBytes::set(QByteArray bytes) {
    wipeBytes();
    buffer_ = QByteArray(bytes.constData(), bytes.size());  // a deep copy: the caller's stays theirs
    bytes.fill('\0');
    held_ = true;
    decoded_ = false;
    ++generation_;
}

const QByteArray& WipeableBytes::readWipeableBytes() const {
    if (!held_) throw std::logic_error("wiped");
    return buffer_;
}

QCoro::Task<> WipeableBytes::decode(std::shared_ptr<WipeableBytes> holder) {
    // `decoding_` keeps a second caller from starting a parallel decode.
    if (!holder->held_ || holder->decoded_ || holder->decoding_) co_return;
    holder->decoding_ = true;
    const quint64 generation = holder->generation_;
    QByteArray copy(holder->buffer_.constData(), holder->buffer_.size());
    QImage image = co_await design::decodeBoundedImageInBackground(std::move(copy), design::kMaxDecodedPixels,
                                                                   design::DecodedBytes::wipe);
    holder->decoding_ = false;
    if (holder->held_ && holder->generation_ == generation) {
        holder->image_ = std::move(image);
        // Set even when the picture is null, so bytes that are no image are not decoded again.
        holder->decoded_ = true;
    } else if (!image.isNull()) {
        image.fill(0);
    }
}

void WipeableBytes::wipeBytes() {
    if (!buffer_.isEmpty()) std::memset(buffer_.data(), 0, static_cast<size_t>(buffer_.size()));
    if (!image_.isNull()) {
        image_.fill(0);
        image_ = QImage();
    }
    // The zeroed buffer keeps its size, so `held_`, not emptiness, tells whether there are bytes.
    held_ = false;
    decoded_ = false;
    ++generation_;
}

}  // namespace orvel::media
