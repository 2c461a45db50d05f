/*
 * Builds both row marks with antialiasing on, so their strokes get smooth edges.
 */
#include "design/kit/rows/RowPainters.h"

namespace orvel::design {

ChevronPainter::ChevronPainter(QQuickItem* parent) : PainterItem(parent) { setAntialiasing(true); }

TickPainter::TickPainter(QQuickItem* parent) : PainterItem(parent) { setAntialiasing(true); }

}  // namespace orvel::design
