#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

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

// The smallest stretchable size: both corners and two rows or columns between them, the shadow row.
QSize bubblePatchSize();
// The size a bubble of `size` draws its image at: the stretchable size along each axis where it is
// at least that (the corners and the shadow row keep their pixels, the middle stretches), else its own.
QSizeF bubblePatchDrawnSize(QSizeF size);
// The surface drawn at `drawnSize` into an image of whole device pixels.
QImage bubblePatch(const BubbleSurfacePainter& surface, QSizeF drawnSize, qreal devicePixelRatio);
// The same patch, drawn once for all bubbles of one colour, shape, size and pixel ratio.
QImage sharedBubblePatch(const BubbleSurfacePainter& surface, QSizeF drawnSize, qreal devicePixelRatio);

// The bubble's surface as a nine-patch over one small image, so a bubble of any size keeps only
// that image and scrolling draws no new pixels for it.
class BubbleBackground : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(bool own READ own WRITE setOwn NOTIFY changed)
    Q_PROPERTY(bool tail READ tail WRITE setTail NOTIFY changed)
public:
    explicit BubbleBackground(QQuickItem* parent = nullptr);

    const BubbleSurfacePainter& painter() const { return surface_; }
    QColor color() const { return surface_.color; }
    void setColor(const QColor& c) { assign(&BubbleSurfacePainter::color, c); }
    bool own() const { return surface_.own; }
    void setOwn(bool own) { assign(&BubbleSurfacePainter::own, own); }
    bool tail() const { return surface_.tail; }
    void setTail(bool tail) { assign(&BubbleSurfacePainter::tail, tail); }

signals:
    void changed();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& next, const QRectF& old) override;

private:
    template <class Field, class V>
    void assign(Field BubbleSurfacePainter::*field, const V& value) {
        BubbleSurfacePainter next = surface_;
        next.*field = value;
        if (!next.shouldRepaint(surface_)) return;
        surface_ = next;
        patchDirty_ = true;
        update();
        emit changed();
    }

    BubbleSurfacePainter surface_;
    bool patchDirty_ = true;
    QSizeF patchFor_;  // the size the node's image was drawn for, per axis
    qreal patchRatio_ = 0;
};

}  // namespace orvel::chats
