#pragma once

#include <QImage>

namespace orvel::design {

// Stretches an opaque 32-bit image to `size` pixels with bilinear filtering, the way a smooth
// QPainter::drawImage maps pixel centres, into `target` (reused when it already has that size, an
// opaque 32-bit format and no other holder): a few fixed-point steps per pixel, far cheaper than a
// transformed paint.
void stretchOpaque(const QImage& source, QSize size, QImage& target);
// The pixels of `region` of that stretch (within `size`), written to `target` from its top left
// corner; `target` must be an opaque or premultiplied 32-bit image at least the region's size.
void stretchOpaqueRegion(const QImage& source, QSize size, QRect region, QImage& target);

}  // namespace orvel::design
