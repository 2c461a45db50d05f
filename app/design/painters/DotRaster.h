#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QTransform>

class QPainter;

namespace orvel::design {

// Blends an anti-aliased filled circle straight into a premultiplied 32-bit image: coverage falls
// from 1 to 0 across the pixel the rim passes through. For dots of a few pixels this is far cheaper
// than a path fill and looks the same. `alpha` scales the colour's own alpha.
void blendDisc(QImage& image, QPointF centre, double radius, const QColor& color, double alpha = 1.0);
// The same for an image that holds the pixels of a larger picture from `origin` on: `centre` is in the
// picture's pixels, and each pixel gets exactly what the whole picture's would.
void blendDisc(QImage& image, QPoint origin, QPointF centre, double radius, const QColor& color, double alpha);

// Where a painter can take that shortcut: a 32-bit premultiplied (or opaque) image, no clipping, normal
// blending and a transform that only scales and moves. Answers the image and the transform to device
// pixels, or nullptr.
QImage* directDotTarget(QPainter& painter, QTransform* toDevice);

}  // namespace orvel::design
