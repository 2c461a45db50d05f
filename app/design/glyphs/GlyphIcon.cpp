/*
 * Draws a named glyph, or the still swan, in a square and wraps that in an item whose setters
 * ignore equal values and otherwise repaint and notify.
 */
#include "design/glyphs/GlyphIcon.h"

#include <QPainter>

#include "design/glyphs/GlyphDots.h"
#include "design/swan/SwanDotsPainter.h"

namespace orvel::design {

void paintGlyphIcon(QPainter& painter, const QString& name, double side, const QColor& color) {
    if (name == QLatin1String("swan")) {
        // The still mascot, never the "swan" entry of the dot table.
        paintSwanDots(painter, QSizeF(side, side), SwanPaintArgs{color, side <= 20, OrvelSwanMode::still, 5.0});
        return;
    }
    paintGlyph(painter, QSizeF(side, side), glyphDots(name), color);
}

// Member defaults are already in place when the constructor body runs, so this uses 24.
GlyphIcon::GlyphIcon(QQuickItem* parent) : PaintedImageItem(parent) { setImplicitSize(size_, size_); }

void GlyphIcon::setName(const QString& name) {
    if (name == name_) return;
    name_ = name;
    update();
    emit nameChanged();
}

void GlyphIcon::setGlyphSize(double size) {
    if (size == size_) return;
    size_ = size;
    // Only the implicit size follows, so a width or height set explicitly on the item still wins.
    setImplicitSize(size_, size_);
    update();
    emit sizeChanged();
}

void GlyphIcon::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
    emit colorChanged();
}

// Uses the item's real extent rather than size_. In a box that is not square, the glyph takes the
// shorter side and sits at the top left.
void GlyphIcon::paint(QPainter* painter) { paintGlyphIcon(*painter, name_, std::min(width(), height()), color_); }

}  // namespace orvel::design
