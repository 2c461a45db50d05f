#pragma once

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include "social/feed/FeedPhotoModel.h"

namespace orvel::social {

// Draws a feed photo scaled to cover the item, cropped at the sides that overflow.
class FeedPhotoImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvel::social::FeedPhotoModel* photo READ photo WRITE setPhoto NOTIFY photoChanged)
public:
    explicit FeedPhotoImage(QQuickItem* parent = nullptr);

    FeedPhotoModel* photo() const { return photo_; }
    void setPhoto(FeedPhotoModel* photo);
    void paint(QPainter* painter) override;

signals:
    void photoChanged();

private:
    QPointer<FeedPhotoModel> photo_;
    QMetaObject::Connection changed_;
};

}  // namespace orvel::social
