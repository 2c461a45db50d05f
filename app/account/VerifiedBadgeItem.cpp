/*
 * Paints a check badge in a colour that QML can set. A new colour emits the change signal and
 * schedules a repaint; setting the same colour again does neither.
 */
#include "account/VerifiedBadgeItem.h"

#include <QPainter>

#include "design/painters/BadgePainters.h"

namespace orvel::account {

VerifiedBadgeItem::VerifiedBadgeItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setImplicitSize(17, 17);
    setAntialiasing(true);
}

void VerifiedBadgeItem::setColour(const QColor& colour) {
    if (colour == colour_) return;
    colour_ = colour;
    emit colourChanged();
    update();
}

void VerifiedBadgeItem::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    // The shorter side sets the size, so a 24 by 17 item gets a badge of 17.
    design::CheckBadgePainter{colour_}.paint(*painter, std::min(width(), height()));
}

}  // namespace orvel::account
