#pragma once

#include <QColor>
#include <QString>

#include "design/painters/PaintedImageItem.h"

namespace orvel::design {

// A kit glyph by name in a size x size box. "swan" shows the still swan mascot; a name the kit does not
// know draws an empty box. Glyphs stay out of the accessibility tree (controls carry the label).
class GlyphIcon : public PaintedImageItem {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(double size READ glyphSize WRITE setGlyphSize NOTIFY sizeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit GlyphIcon(QQuickItem* parent = nullptr);

    QString name() const { return name_; }
    void setName(const QString& name);
    double glyphSize() const { return size_; }
    void setGlyphSize(double size);
    QColor color() const { return color_; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void nameChanged();
    void sizeChanged();
    void colorChanged();

private:
    QString name_;
    double size_ = 24;
    QColor color_ = Qt::black;
};

// Paints a glyph by name into a square box of the given side, as GlyphIcon draws it.
void paintGlyphIcon(QPainter& painter, const QString& name, double side, const QColor& color);

}  // namespace orvel::design
