#include "media/bubble/EncodedImage.h"

#include <QPainter>

#include "design/painters/BoundedImage.h"
#include "design/painters/PhotoPainter.h"

namespace orvel::media {

EncodedImage::EncodedImage(QQuickItem* parent) : QQuickPaintedItem(parent) {
    connect(this, &EncodedImage::look, this, [this] { update(); });
}

void EncodedImage::setBytes(const QByteArray& bytes) {
    if (bytes == bytes_) return;
    bytes_ = bytes;
    image_ = design::decodeBoundedImage(bytes_);
    blurredImage_ = QImage();
    setImplicitSize(image_.width(), image_.height());
    emit bytesChanged();
    update();
}

void EncodedImage::paint(QPainter* painter) {
    if (image_.isNull()) return;
    if (blurred_ && blurredImage_.isNull()) {
        // A soft picture: the image shrunk to a few pixels per blur radius and drawn back up smoothly.
        const QSize small = image_.size().scaled(QSize(24, 24), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        blurredImage_ = image_.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    design::PhotoPainter{blurred_ ? blurredImage_ : image_, cover_}.paint(*painter, size());
}

}  // namespace orvel::media
