#pragma once

#include "design/kit/rows/RowPainters.h"

namespace orvel::design {

// The busy button's indeterminate ring: a three-quarter arc inscribed in the box; the view spins it.
class BusyRing : public ColorPainter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY strokeWidthChanged)
public:
    using ColorPainter::ColorPainter;
    double strokeWidth() const { return stroke_; }
    void setStrokeWidth(double width);
    void paint(QPainter* painter) override;

signals:
    void strokeWidthChanged();

protected:
    // Strokes the inscribed circle from `startDegrees` (0 at three o'clock, counter-clockwise) over
    // `sweepDegrees` (negative: clockwise).
    void paintArc(QPainter* painter, double startDegrees, double sweepDegrees, Qt::PenCapStyle cap);

private:
    double stroke_ = 2.0;
};

// The kit spinner's ring: the inscribed circle with a flat-ended gap of `kGapDegrees` at twelve
// o'clock; the view spins it.
class GapRing : public BusyRing {
    Q_OBJECT
    QML_ELEMENT
public:
    static constexpr double kGapDegrees = 50;
    using BusyRing::BusyRing;
    void paint(QPainter* painter) override;
};

}  // namespace orvel::design
