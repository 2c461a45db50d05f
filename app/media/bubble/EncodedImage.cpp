#include "media/bubble/EncodedImage.h"

#include <QPainter>

namespace orvel::media {

EncodedImage::EncodedImage(QQuickItem* parent) : QQuickPaintedItem(parent) {
    connect(this, &EncodedImage::look, this, [this] { update(); });
}

void EncodedImage::setBytes(const QByteArray& bytes) {
    if (bytes == bytes_) return;
    bytes_ = bytes;
    image_ = QImage::fromData(bytes_);
    blurredImage_ = QImage();
    setImplicitSize(image_.width(), image_.height());
    emit bytesChanged();
    update();
}

QRectF EncodedImage::placement(QSizeF image, QSizeF box, bool cover) {
    if (image.isEmpty() || box.isEmpty()) return {};
    const QSizeF scaled = image.scaled(box, cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    return QRectF((box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2, scaled.width(),
                  scaled.height());
}

void EncodedImage::paint(QPainter* painter) {
    if (image_.isNull()) return;
    const QRectF target = placement(image_.size(), size(), cover_);
    painter->setClipRect(boundingRect());
    if (blurred_) {
        // A soft picture: the image shrunk to a few pixels per blur radius and drawn back up smoothly.
        if (blurredImage_.isNull()) {
            const QSize small = image_.size().scaled(QSize(24, 24), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
            blurredImage_ = image_.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->drawImage(target, blurredImage_);
        return;
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(target, image_);
}

}  // namespace orvel::media
