#pragma once

#include <QColor>
#include <QPainterPath>
#include <QtQml/qqmlregistration.h>

#include "design/painters/PainterItems.h"

namespace orvel::chats {

// A bubble's outline: corners of radius 18, the bottom corner on the sender's side 5 when the bubble
// carries the tail.
QPainterPath bubbleOutline(QSizeF size, bool own, bool tail);

// The bubble's surface with its soft shadow (near-black at 6 %, 1 px down).
struct BubbleSurfacePainter {
    QColor color;
    bool own = false;
    bool tail = false;
    void paint(QPainter& painter, QSizeF size) const;
    bool shouldRepaint(const BubbleSurfacePainter& old) const {
        return color != old.color || own != old.own || tail != old.tail;
    }
};

class BubbleBackground : public design::PainterItem<BubbleSurfacePainter> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(bool own READ own WRITE setOwn NOTIFY changed)
    Q_PROPERTY(bool tail READ tail WRITE setTail NOTIFY changed)
public:
    using PainterItem::PainterItem;

    QColor color() const { return painter_.color; }
    void setColor(const QColor& c) { assign(&BubbleSurfacePainter::color, c); }
    bool own() const { return painter_.own; }
    void setOwn(bool own) { assign(&BubbleSurfacePainter::own, own); }
    bool tail() const { return painter_.tail; }
    void setTail(bool tail) { assign(&BubbleSurfacePainter::tail, tail); }
};

}  // namespace orvel::chats
