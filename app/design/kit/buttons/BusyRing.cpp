/*
 * Sets up the ring strokes and filters their width.
 */
#include "design/kit/buttons/BusyRing.h"

#include <cmath>

namespace orvel::design {

BusyRing::BusyRing(QQuickItem* parent) : PainterItem(parent) { setAntialiasing(true); }

void BusyRing::setStrokeWidth(double width) {
    if (!std::isfinite(width) || width < 0) return;
    assign(&RingStroke::width, width);
}

GapRing::GapRing(QQuickItem* parent) : BusyRing(parent) {
    // The arc starts at 90 - 25 = 65 degrees and sweeps -310, leaving 65 to 115 open around 90.
    painter_.startDegrees = 90 - kGapDegrees / 2;
    painter_.sweepDegrees = -(360 - kGapDegrees);
    painter_.cap = Qt::FlatCap;
}

}  // namespace orvel::design
