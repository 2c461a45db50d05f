#include "social/feed/FeedPhotoImage.h"

#include <QPainter>

namespace orvel::social {

QRectF coverSourceRect(QSizeF source, QSizeF target) {
    if (source.isEmpty() || target.isEmpty()) return {};
    const double scale = std::max(target.width() / source.width(), target.height() / source.height());
    const QSizeF seen(target.width() / scale, target.height() / scale);
    return {QPointF((source.width() - seen.width()) / 2, (source.height() - seen.height()) / 2), seen};
}

FeedPhotoImage::FeedPhotoImage(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void FeedPhotoImage::setPhoto(FeedPhotoModel* photo) {
    if (photo == photo_) return;
    disconnect(changed_);
    photo_ = photo;
    if (photo_) changed_ = connect(photo_, &FeedPhotoModel::changed, this, [this] { update(); });
    emit photoChanged();
    update();
}

void FeedPhotoImage::paint(QPainter* painter) {
    if (!photo_ || photo_->image().isNull()) return;
    const QImage& image = photo_->image();
    const QRectF from = coverSourceRect(QSizeF(image.size()), size());
    if (from.isEmpty()) return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(QPointF(0, 0), size()), image, from);
}

}  // namespace orvel::social
