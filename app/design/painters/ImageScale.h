#pragma once

#include <QImage>

namespace orvel::design {

// Stretches an opaque 32-bit image to `size` pixels with bilinear filtering, the way a smooth
// QPainter::drawImage maps pixel centres, into `target` (reused when it already has that size, an
// opaque 32-bit format and no other holder): a few fixed-point steps per pixel, far cheaper than a
// transformed paint.
void stretchOpaque(const QImage& source, QSize size, QImage& target);

}  // namespace orvel::design
