/*
 * Decodes a picture in the background and paints it, sharp or blurred. New bytes clear the old
 * picture at once, and the decoded image comes in later through showImage(), which also resizes
 * the item and drops the cached blur.
 */
#include "media/bubble/EncodedImage.h"

#include <QPainter>
#include <QPointer>

#include "core/async/Spawn.h"
#include "design/painters/BoundedImage.h"
#include "design/painters/PhotoPainter.h"

namespace orvel::media {

EncodedImage::EncodedImage(QQuickItem* parent) : QQuickPaintedItem(parent) {
    connect(this, &EncodedImage::look, this, [this] { update(); });
}

void EncodedImage::setBytes(const QByteArray& bytes) {
    if (bytes == bytes_) return;
    bytes_ = bytes;
    // Each change takes a new number; a decode that finishes late compares its own with the
    // current one and is discarded if they differ.
    const quint64 generation = ++generation_;
    emit bytesChanged();
    showImage(QImage());
    if (bytes_.isEmpty()) return;
    spawn(
        [](QPointer<EncodedImage> self, QByteArray bytes, quint64 generation) -> QCoro::Task<> {
            QImage image = co_await design::decodeBoundedImageInBackground(std::move(bytes));
            if (self && self->generation_ == generation) self->showImage(std::move(image));
        }(QPointer<EncodedImage>(this), bytes_, generation),
        QStringLiteral("media.image"));
}

void EncodedImage::showImage(QImage image) {
    // Going from no picture to no picture stays silent, sparing a needless signal and repaint.
    if (image.isNull() && image_.isNull()) return;
    image_ = std::move(image);
    blurredImage_ = QImage();
    setImplicitSize(image_.width(), image_.height());
    emit imageChanged();
    update();
}

void EncodedImage::paint(QPainter* painter) {
    if (image_.isNull()) return;
    if (blurred_ && blurredImage_.isNull()) {
        // A soft picture: the image shrunk to a few pixels per blur radius and drawn back up smoothly.
        const QSize small = image_.size().scaled(QSize(24, 24), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        // A 1200x800 image shrinks to 24x16. For a very long strip the shorter side would round to
        // 0, hence the minimum of 1. The result is kept until the picture changes.
        blurredImage_ = image_.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    design::PhotoPainter{blurred_ ? blurredImage_ : image_, cover_}.paint(*painter, size());
}

}  // namespace orvel::media
