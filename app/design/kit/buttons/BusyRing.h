#pragma once

#include <QtQml/qqmlregistration.h>

#include "design/painters/PainterItems.h"
#include "design/painters/StrokePainters.h"

namespace orvel::design {

// The busy button's indeterminate ring: a three-quarter arc inscribed in the box; the view spins it.
class BusyRing : public PainterItem<RingStroke> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(double strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY changed)
public:
    explicit BusyRing(QQuickItem* parent = nullptr);
    QColor color() const { return painter_.color; }
    void setColor(const QColor& c) { assign(&RingStroke::color, c); }
    double strokeWidth() const { return painter_.width; }
    // A width that is not a finite number of at least 0 is ignored.
    void setStrokeWidth(double width);
};

// The kit spinner's ring: the inscribed circle with a flat-ended gap of `kGapDegrees` at twelve
// o'clock; the view spins it.
class GapRing : public BusyRing {
    Q_OBJECT
    QML_ELEMENT
public:
    static constexpr double kGapDegrees = 50;
    explicit GapRing(QQuickItem* parent = nullptr);
};

}  // namespace orvel::design
