/*
 * Gives the painter items their natural sizes and holds the few setters that need more than the
 * shared assign. The delivery mark also follows the theme: it copies two theme colours at
 * construction and again on each theme change.
 */
#include "design/painters/PainterItems.h"

#include <QPainter>

#include "design/theme/OrvelTheme.h"

namespace orvel::design {

TicksItem::TicksItem(QQuickItem* parent) : PainterItem(parent) { setImplicitSize(16, 10); }

CheckBadgeItem::CheckBadgeItem(QQuickItem* parent) : PainterItem(parent) { setImplicitSize(16, 16); }

ProgressArcItem::ProgressArcItem(QQuickItem* parent) : PainterItem(parent) { setImplicitSize(24, 24); }
void ProgressArcItem::setProgress(double v) {
    if (v == painter_.progress) return;
    // Unlike assign, this keeps and announces a value that leaves the drawing as it was, so a
    // reader gets back what was set.
    const bool repaint = replace({v, painter_.color});
    if (!repaint) painter_.progress = v;  // same drawing (clamped), keep the value that was set
    emit changed();
}

BubbleTailItem::BubbleTailItem(QQuickItem* parent) : PainterItem(parent) { setImplicitSize(10, 15); }

DeliveryMarkItem::DeliveryMarkItem(QQuickItem* parent) : PainterItem(parent) {
    painter_.danger = OrvelTheme::instance()->colors().danger;
    painter_.accent = OrvelTheme::instance()->colors().accent;
    // The fields above were set directly, not through replace, so the first sizing has to be asked
    // for here.
    replaced();
    connect(OrvelTheme::instance(), &OrvelTheme::changed, this, [this]() {
        assign(&DeliveryMarkPainter::danger, OrvelTheme::instance()->colors().danger);
        assign(&DeliveryMarkPainter::accent, OrvelTheme::instance()->colors().accent);
    });
}
void DeliveryMarkItem::replaced() { setImplicitSize(painter_.size().width(), painter_.size().height()); }

}  // namespace orvel::design
