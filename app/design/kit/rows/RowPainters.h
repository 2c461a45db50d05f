#pragma once

#include <QtQml/qqmlregistration.h>

#include "design/painters/PainterItems.h"
#include "design/painters/StrokePainters.h"

namespace orvel::design {

// The list row's chevron (ChevronStroke) in one colour.
class ChevronPainter : public PainterItem<ChevronStroke> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
public:
    explicit ChevronPainter(QQuickItem* parent = nullptr);
    QColor color() const { return painter_.color; }
    void setColor(const QColor& c) { assign(&ChevronStroke::color, c); }
};

// The chosen row's tick (TickStroke) in one colour.
class TickPainter : public PainterItem<TickStroke> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
public:
    explicit TickPainter(QQuickItem* parent = nullptr);
    QColor color() const { return painter_.color; }
    void setColor(const QColor& c) { assign(&TickStroke::color, c); }
};

}  // namespace orvel::design
