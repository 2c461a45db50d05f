/*
 * Stacks the visible children and derives the divider positions and the implicit height from them.
 * Added children are watched, and their size or visibility signals, like a width change of the
 * column, lead to relayout().
 */
#include "design/kit/cards/DividedColumn.h"

namespace orvel::design {

DividedColumn::DividedColumn(QQuickItem* parent) : QQuickItem(parent) {}

DividedColumn::~DividedColumn() {
    for (QQuickItem* child : childItems()) child->disconnect(this);
}

void DividedColumn::setDividerHeight(double height) {
    // The negated comparison also rejects NaN, which a plain height < 0 would let through.
    if (height == dividerHeight_ || !(height >= 0)) return;
    dividerHeight_ = height;
    relayout();
}

QVariantList DividedColumn::dividerPositions() const {
    QVariantList out;
    for (double y : dividers_) out << y;
    return out;
}

void DividedColumn::watch(QQuickItem* child) {
    connect(child, &QQuickItem::heightChanged, this, &DividedColumn::relayout);
    connect(child, &QQuickItem::widthChanged, this, &DividedColumn::relayout);
    connect(child, &QQuickItem::visibleChanged, this, &DividedColumn::relayout);
    // relayout() falls back to the implicit height, so a change of it can move the children below.
    connect(child, &QQuickItem::implicitHeightChanged, this, &DividedColumn::relayout);
}

void DividedColumn::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    if (change == ItemChildAddedChange) {
        watch(data.item);
        relayout();
    } else if (change == ItemChildRemovedChange) {
        // A child that moved to another parent must no longer trigger layouts here.
        data.item->disconnect(this);
        relayout();
    }
}

void DividedColumn::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width()) relayout();
}

// With a divider of 1 and visible heights 40 and 60, the children sit at 0 and 41, the divider at
// 40, and the implicit height is 101. Hidden children take no space and no divider.
void DividedColumn::relayout() {
    QList<double> dividers;
    double y = 0;
    bool first = true;
    for (QQuickItem* child : childItems()) {
        if (!child->isVisible()) continue;
        if (!first) {
            dividers << y;
            y += dividerHeight_;
        }
        first = false;
        const double h = child->height() > 0 ? child->height() : child->implicitHeight();
        child->setPosition({(width() - child->width()) / 2, y});
        y += h;
    }
    setImplicitHeight(y);
    if (dividers != dividers_) {
        dividers_ = dividers;
        emit layoutChanged();
    }
}

}  // namespace orvel::design
