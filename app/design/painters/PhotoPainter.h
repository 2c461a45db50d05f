#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace orvel::design {

// A picture centred in its box, smoothly scaled: to cover the box, cropped at the sides that
// overflow, or to fit inside it.
struct PhotoPainter {
    QImage image;
    bool cover = true;

    // Where a picture of `image` size lands in a box of `box` size (it may overflow the box when
    // covering); empty when either is empty.
    static QRectF placement(QSizeF image, QSizeF box, bool cover);
    // Draws only what falls inside the box.
    void paint(QPainter& painter, QSizeF box) const;
};

}  // namespace orvel::design
