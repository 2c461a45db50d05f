/*
 * Paints the image of a photo model and repaints whenever that model reports a change.
 */
#include "social/feed/FeedPhotoImage.h"

#include <QPainter>

#include "design/painters/PhotoPainter.h"

namespace orvel::social {

FeedPhotoImage::FeedPhotoImage(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void FeedPhotoImage::setPhoto(FeedPhotoModel* photo) {
    if (photo == photo_) return;
    // The old photo's signal is cut first, or its changes would go on repainting an item that now
    // shows another one.
    disconnect(changed_);
    photo_ = photo;
    if (photo_) changed_ = connect(photo_, &FeedPhotoModel::changed, this, [this] { update(); });
    emit photoChanged();
    update();
}

void FeedPhotoImage::paint(QPainter* painter) {
    if (photo_) design::PhotoPainter{photo_->image(), true}.paint(*painter, size());
}

}  // namespace orvel::social
