#pragma once

#include <QColor>
#include <QtQml/qqmlregistration.h>

#include "design/painters/PainterItems.h"

namespace orvel::design {

// The avatar's rounded box filled with a linear gradient from (-0.7, -1) to (0.7, 1) of the box
// (alignment coordinates), edge colours carried on beyond the ends.
struct AvatarFillPainter {
    QColor first, second;
    double radius = 0;
    void paint(QPainter& painter, QSizeF size) const;
    bool shouldRepaint(const AvatarFillPainter& old) const {
        return first != old.first || second != old.second || radius != old.radius;
    }
};

class AvatarFill : public PainterItem<AvatarFillPainter> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor first READ first WRITE setFirst NOTIFY changed)
    Q_PROPERTY(QColor second READ second WRITE setSecond NOTIFY changed)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY changed)
public:
    explicit AvatarFill(QQuickItem* parent = nullptr);
    QColor first() const { return painter_.first; }
    void setFirst(const QColor& c) { assign(&AvatarFillPainter::first, c); }
    QColor second() const { return painter_.second; }
    void setSecond(const QColor& c) { assign(&AvatarFillPainter::second, c); }
    double radius() const { return painter_.radius; }
    // A radius that is not a finite number is ignored; a negative one is 0.
    void setRadius(double r);
};

}  // namespace orvel::design
