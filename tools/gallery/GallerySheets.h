#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <vector>

#include "design/theme/ThemeKind.h"

namespace orvel::gallery {

// Every glyph of the kit in a grid, in table order, each at `glyphSize` in a square cell; with
// labels the name is written under each glyph.
QImage glyphSheet(design::OrvelThemeKind kind, int glyphSize = 32, bool labels = false);

// The swan in each mode (rows: still, splash, breath, talk) at 20, 64 and 150 px, at time `t`.
QImage swanSheet(design::OrvelThemeKind kind, double t = 1.6);

// The backdrop of a kind at a fixed time.
QImage backdrop(design::OrvelThemeKind kind, QSize size, double t);

// Delivery marks, check badges, progress rings, bubble tails and a watermark over a swatch.
QImage badgeSheet(design::OrvelThemeKind kind);

struct GallerySheet {
    QString fileName;
    QImage image;
};
// The set the gallery program writes: glyph sheet, swan sheet, and per kind the backdrop, the badges
// and the kit page (KitGallery.h).
std::vector<GallerySheet> allSheets();

}  // namespace orvel::gallery
