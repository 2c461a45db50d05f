#include "design/glyphs/GlyphIcon.h"

#include <QPainter>

#include "design/glyphs/GlyphDots.h"
#include "design/swan/SwanDotsPainter.h"

namespace orvel::design {

void paintGlyphIcon(QPainter& painter, const QString& name, double side, const QColor& colour) {
    if (name == QLatin1String("swan")) {
        // The still mascot, never the "swan" entry of the dot table.
        paintSwanDots(painter, QSizeF(side, side), SwanPaintArgs{colour, side <= 20, OrvelSwanMode::still, 5.0});
        return;
    }
    paintGlyph(painter, QSizeF(side, side), glyphDots(name), colour);
}

GlyphIcon::GlyphIcon(QQuickItem* parent) : QQuickPaintedItem(parent) { setImplicitSize(size_, size_); }

void GlyphIcon::setName(const QString& name) {
    if (name == name_) return;
    name_ = name;
    update();
    emit nameChanged();
}

void GlyphIcon::setGlyphSize(double size) {
    if (size == size_) return;
    size_ = size;
    setImplicitSize(size_, size_);
    update();
    emit sizeChanged();
}

void GlyphIcon::setColour(const QColor& colour) {
    if (colour == colour_) return;
    colour_ = colour;
    update();
    emit colourChanged();
}

void GlyphIcon::paint(QPainter* painter) { paintGlyphIcon(*painter, name_, std::min(width(), height()), colour_); }

}  // namespace orvel::design
