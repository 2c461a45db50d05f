#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace orvel::design {

// Base of the kit's small painters: one colour, repainted only when it changes; a box whose size is
// not a finite positive number paints nothing.
class ColourPainter : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QColor colour READ colour WRITE setColour NOTIFY colourChanged)
public:
    explicit ColourPainter(QQuickItem* parent = nullptr);
    QColor colour() const { return colour_; }
    void setColour(const QColor& colour);
    static bool paintableSize(double w, double h);

signals:
    void colourChanged();

private:
    QColor colour_;
};

// The open chevron of a list row: (0.3w, 0.15h) -> (0.7w, 0.5h) -> (0.3w, 0.85h), stroke 1.6, square caps.
class ChevronPainter : public ColourPainter {
    Q_OBJECT
    QML_ELEMENT
public:
    using ColourPainter::ColourPainter;
    void paint(QPainter* painter) override;
};

// The tick of the chosen row: with s = width / 24, (5s, 12.5s) -> (9.5s, 17s) -> (19s, 7s), stroke 2.2s,
// round caps and joins.
class TickPainter : public ColourPainter {
    Q_OBJECT
    QML_ELEMENT
public:
    using ColourPainter::ColourPainter;
    void paint(QPainter* painter) override;
};

}  // namespace orvel::design
