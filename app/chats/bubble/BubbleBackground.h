#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace orvel {

// A bubble's outline: corners of radius 18, the bottom corner on the sender's side 5 when the bubble
// carries the tail.
QPainterPath bubbleOutline(QSizeF size, bool own, bool tail);

// The bubble's surface with its soft shadow (near-black at 6 %, 1 px down).
class BubbleBackground : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(bool own READ own WRITE setOwn NOTIFY changed)
    Q_PROPERTY(bool tail READ tail WRITE setTail NOTIFY changed)
public:
    explicit BubbleBackground(QQuickItem* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& c);
    bool own() const { return own_; }
    void setOwn(bool own);
    bool tail() const { return tail_; }
    void setTail(bool tail);

    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    QColor color_;
    bool own_ = false;
    bool tail_ = false;
};

}  // namespace orvel
