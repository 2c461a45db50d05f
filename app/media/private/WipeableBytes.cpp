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
}

const QByteArray& WipeableBytes::readWipeableBytes() const {
    if (!held_) throw std::logic_error("wiped");
    return buffer_;
}

const QImage& WipeableBytes::image() {
    if (held_ && !decoded_) {
        image_ = design::decodeBoundedImage(buffer_);
        decoded_ = true;
    }
    return image_;
}

void WipeableBytes::wipeBytes() {
    if (!buffer_.isEmpty()) std::memset(buffer_.data(), 0, static_cast<size_t>(buffer_.size()));
    if (!image_.isNull()) {
        image_.fill(0);
        image_ = QImage();
    }
    held_ = false;
    decoded_ = false;
}

}  // namespace orvel::media
