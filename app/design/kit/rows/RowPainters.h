#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace orvel::design {

// Base of the kit's small painters: one colour, repainted only when it changes; a box whose size is
// not a finite positive number paints nothing.
class ColorPainter : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    explicit ColorPainter(QQuickItem* parent = nullptr);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    static bool paintableSize(double w, double h);

signals:
    void colorChanged();

private:
    QColor color_;
};

// The open chevron of a list row: (0.3w, 0.15h) -> (0.7w, 0.5h) -> (0.3w, 0.85h), stroke 1.6, square caps.
class ChevronPainter : public ColorPainter {
    Q_OBJECT
    QML_ELEMENT
public:
    using ColorPainter::ColorPainter;
    void paint(QPainter* painter) override;
};

// The tick of the chosen row: with s = width / 24, (5s, 12.5s) -> (9.5s, 17s) -> (19s, 7s), stroke 2.2s,
// round caps and joins.
class TickPainter : public ColorPainter {
    Q_OBJECT
    QML_ELEMENT
public:
    using ColorPainter::ColorPainter;
    void paint(QPainter* painter) override;
};

}  // namespace orvel::design
