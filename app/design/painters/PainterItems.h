/*
 * Wraps plain painter structs as Qt Quick items with bindable properties. A property setter goes
 * through assign, which changes a copy of the painter and passes it to replace; that compares the
 * two, stores the new one, schedules a repaint and calls the replaced hook, after which changed is
 * emitted. The signal lives in a base class that is no template because Qt's moc does not support
 * Q_OBJECT in class templates.
 */
#pragma once

#include <QColor>
#include <algorithm>

#include "design/painters/BadgePainters.h"
#include "design/painters/PaintedImageItem.h"

namespace orvel::design {

// The signal every painter item sends when one of its inputs changed.
class PainterItemBase : public PaintedImageItem {
    Q_OBJECT

public:
    using PaintedImageItem::PaintedImageItem;

signals:
    // One notifier serves every property of an item, so bindings to its other properties are
    // evaluated again too.
    void changed();
};

// Qt Quick faces of the small painters. A change of input repaints only when the painter says it
// draws differently.
template <typename Painter>
class PainterItem : public PainterItemBase {
public:
    explicit PainterItem(QQuickItem* parent = nullptr) : PainterItemBase(parent) {}
    const Painter& painter() const { return painter_; }

    // Picks the call by what the painter's own paint accepts, at compile time: a size first, then
    // a single side length, then the painter alone. With a side length the shorter side counts, so
    // an item of 24 x 16 is drawn at 16. The order matters for a painter that would accept more
    // than one form.
    void paint(QPainter* p) override {
        if constexpr (requires { painter_.paint(*p, size()); })
            painter_.paint(*p, size());
        else if constexpr (requires { painter_.paint(*p, 1.0); })
            painter_.paint(*p, std::min(width(), height()));
        else
            painter_.paint(*p);
    }

protected:
    // Returns true when the new painter replaced the old one.
    bool replace(const Painter& next) {
        // The new painter is asked about the old one, and on false nothing is stored: painter_
        // keeps its earlier values.
        if (!next.shouldRepaint(painter_)) return false;
        painter_ = next;
        update();
        // Runs after painter_ holds the new values, so an override can derive the item's size from
        // them.
        replaced();
        return true;
    }
    // Sets one input; `changed` follows when the drawing changes.
    template <class Field, class V>
    void assign(Field Painter::*field, const V& value) {
        // Works on a copy so that replace still has the old painter to compare with. A value that
        // the painter says draws the same is dropped, and the getter goes on returning the earlier
        // one.
        Painter next = painter_;
        next.*field = value;
        if (replace(next)) emit changed();
    }
    // Hook for work that depends on the new painter, such as a new implicit size; it runs before
    // changed is emitted.
    virtual void replaced() {}

    // The item's whole input state. Getters read from it directly; writing to it without replace
    // skips the repaint and the hook.
    Painter painter_;
};

class TicksItem : public PainterItem<TicksPainter> {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(bool doubled READ doubled WRITE setDoubled NOTIFY changed)

public:
    explicit TicksItem(QQuickItem* parent = nullptr);
    QColor color() const { return painter_.color; }
    void setColor(const QColor& c) { assign(&TicksPainter::color, c); }
    bool doubled() const { return painter_.doubled; }
    void setDoubled(bool d) { assign(&TicksPainter::doubled, d); }
};

class CheckBadgeItem : public PainterItem<CheckBadgePainter> {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)

public:
    explicit CheckBadgeItem(QQuickItem* parent = nullptr);
    QColor color() const { return painter_.color; }
    void setColor(const QColor& c) { assign(&CheckBadgePainter::color, c); }
};

class ProgressArcItem : public PainterItem<ProgressArcPainter> {
    Q_OBJECT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)

public:
    explicit ProgressArcItem(QQuickItem* parent = nullptr);
    double progress() const { return painter_.progress; }
    void setProgress(double v);
    QColor color() const { return painter_.color; }
    void setColor(const QColor& c) { assign(&ProgressArcPainter::color, c); }
};

class BubbleTailItem : public PainterItem<BubbleTailPainter> {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(bool mirrored READ mirrored WRITE setMirrored NOTIFY changed)

public:
    explicit BubbleTailItem(QQuickItem* parent = nullptr);
    QColor color() const { return painter_.color; }
    void setColor(const QColor& c) { assign(&BubbleTailPainter::color, c); }
    bool mirrored() const { return painter_.mirrored; }
    void setMirrored(bool m) { assign(&BubbleTailPainter::mirrored, m); }
};

class WatermarkItem : public PainterItem<WatermarkPainter> {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)

public:
    using PainterItem::PainterItem;
    QString text() const { return painter_.text; }
    void setText(const QString& t) { assign(&WatermarkPainter::text, t); }
};

// Sizes itself to its state: 13 x 13 clock, the "!" at 13 px, or the 16 x 10 ticks. The failed mark
// takes the danger colour of the current theme.
class DeliveryMarkItem : public PainterItem<DeliveryMarkPainter> {
    Q_OBJECT
    Q_PROPERTY(int tick READ tick WRITE setTick NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)

public:
    explicit DeliveryMarkItem(QQuickItem* parent = nullptr);
    int tick() const { return static_cast<int>(painter_.tick); }
    // Clamped to the range of BubbleTick before the cast, so the enum never holds an unknown
    // state: 9 becomes failed (5) and -1 becomes none (0).
    void setTick(int tick) { assign(&DeliveryMarkPainter::tick, static_cast<BubbleTick>(std::clamp(tick, 0, 5))); }
    QColor color() const { return painter_.color; }
    void setColor(const QColor& c) { assign(&DeliveryMarkPainter::color, c); }

protected:
    // Takes the implicit size from the painter, since it differs between states.
    void replaced() override;
};

}  // namespace orvel::design
