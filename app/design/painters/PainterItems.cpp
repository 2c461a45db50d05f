#include "design/painters/PainterItems.h"

#include <QPainter>

#include "design/theme/OrvelTheme.h"

namespace orvel::design {

TicksItem::TicksItem(QQuickItem* parent) : PainterItem(parent) { setImplicitSize(16, 10); }
void TicksItem::setColour(const QColor& c) {
    if (replace({c, painter_.doubled})) emit changed();
}
void TicksItem::setDoubled(bool d) {
    if (replace({painter_.colour, d})) emit changed();
}
void TicksItem::paint(QPainter* p) { painter_.paint(*p); }

CheckBadgeItem::CheckBadgeItem(QQuickItem* parent) : PainterItem(parent) { setImplicitSize(16, 16); }
void CheckBadgeItem::setColour(const QColor& c) {
    if (replace({c})) emit changed();
}
void CheckBadgeItem::paint(QPainter* p) { painter_.paint(*p, std::min(width(), height())); }

ProgressArcItem::ProgressArcItem(QQuickItem* parent) : PainterItem(parent) { setImplicitSize(24, 24); }
void ProgressArcItem::setProgress(double v) {
    if (v == painter_.progress) return;
    const bool repaint = replace({v, painter_.colour});
    if (!repaint) painter_.progress = v;  // same drawing (clamped), keep the value that was set
    emit changed();
}
void ProgressArcItem::setColour(const QColor& c) {
    if (replace({painter_.progress, c})) emit changed();
}
void ProgressArcItem::paint(QPainter* p) { painter_.paint(*p, size()); }

BubbleTailItem::BubbleTailItem(QQuickItem* parent) : PainterItem(parent) { setImplicitSize(10, 15); }
void BubbleTailItem::setColour(const QColor& c) {
    if (replace({c, painter_.mirrored})) emit changed();
}
void BubbleTailItem::setMirrored(bool m) {
    if (replace({painter_.colour, m})) emit changed();
}
void BubbleTailItem::paint(QPainter* p) { painter_.paint(*p, size()); }

WatermarkItem::WatermarkItem(QQuickItem* parent) : PainterItem(parent) {}
void WatermarkItem::setText(const QString& t) {
    if (replace({t})) emit changed();
}
void WatermarkItem::paint(QPainter* p) { painter_.paint(*p, size()); }

DeliveryMarkItem::DeliveryMarkItem(QQuickItem* parent) : PainterItem(parent) {
    painter_.danger = OrvelTheme::instance()->colors().danger;
    setImplicitSize(painter_.size().width(), painter_.size().height());
    connect(OrvelTheme::instance(), &OrvelTheme::changed, this, [this]() {
        DeliveryMarkPainter next = painter_;
        next.danger = OrvelTheme::instance()->colors().danger;
        apply(next);
    });
}
void DeliveryMarkItem::apply(DeliveryMarkPainter next) {
    if (!replace(next)) return;
    setImplicitSize(painter_.size().width(), painter_.size().height());
    emit changed();
}
void DeliveryMarkItem::setTick(int tick) {
    DeliveryMarkPainter next = painter_;
    next.tick = static_cast<BubbleTick>(std::clamp(tick, 0, 5));
    apply(next);
}
void DeliveryMarkItem::setColour(const QColor& c) {
    DeliveryMarkPainter next = painter_;
    next.colour = c;
    apply(next);
}
void DeliveryMarkItem::paint(QPainter* p) { painter_.paint(*p); }

}  // namespace orvel::design
