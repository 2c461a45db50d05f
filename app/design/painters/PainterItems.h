#pragma once

#include <QColor>
#include <QQuickPaintedItem>

#include "design/painters/BadgePainters.h"

namespace orvel::design {

// Qt Quick faces of the small painters. A change of input repaints only when the painter says it
// draws differently.
template <typename Painter>
class PainterItem : public QQuickPaintedItem {
public:
    explicit PainterItem(QQuickItem* parent = nullptr) : QQuickPaintedItem(parent) {}
    const Painter& painter() const { return painter_; }

protected:
    // Returns true when the new painter replaced the old one.
    bool replace(const Painter& next) {
        if (!next.shouldRepaint(painter_)) return false;
        painter_ = next;
        update();
        return true;
    }
    Painter painter_;
};

class TicksItem : public PainterItem<TicksPainter> {
    Q_OBJECT
    Q_PROPERTY(QColor colour READ colour WRITE setColour NOTIFY changed)
    Q_PROPERTY(bool doubled READ doubled WRITE setDoubled NOTIFY changed)

public:
    explicit TicksItem(QQuickItem* parent = nullptr);
    QColor colour() const { return painter_.colour; }
    void setColour(const QColor& c);
    bool doubled() const { return painter_.doubled; }
    void setDoubled(bool d);
    void paint(QPainter* p) override;

signals:
    void changed();
};

class CheckBadgeItem : public PainterItem<CheckBadgePainter> {
    Q_OBJECT
    Q_PROPERTY(QColor colour READ colour WRITE setColour NOTIFY changed)

public:
    explicit CheckBadgeItem(QQuickItem* parent = nullptr);
    QColor colour() const { return painter_.colour; }
    void setColour(const QColor& c);
    void paint(QPainter* p) override;

signals:
    void changed();
};

class ProgressArcItem : public PainterItem<ProgressArcPainter> {
    Q_OBJECT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY changed)
    Q_PROPERTY(QColor colour READ colour WRITE setColour NOTIFY changed)

public:
    explicit ProgressArcItem(QQuickItem* parent = nullptr);
    double progress() const { return painter_.progress; }
    void setProgress(double v);
    QColor colour() const { return painter_.colour; }
    void setColour(const QColor& c);
    void paint(QPainter* p) override;

signals:
    void changed();
};

class BubbleTailItem : public PainterItem<BubbleTailPainter> {
    Q_OBJECT
    Q_PROPERTY(QColor colour READ colour WRITE setColour NOTIFY changed)
    Q_PROPERTY(bool mirrored READ mirrored WRITE setMirrored NOTIFY changed)

public:
    explicit BubbleTailItem(QQuickItem* parent = nullptr);
    QColor colour() const { return painter_.colour; }
    void setColour(const QColor& c);
    bool mirrored() const { return painter_.mirrored; }
    void setMirrored(bool m);
    void paint(QPainter* p) override;

signals:
    void changed();
};

class WatermarkItem : public PainterItem<WatermarkPainter> {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)

public:
    explicit WatermarkItem(QQuickItem* parent = nullptr);
    QString text() const { return painter_.text; }
    void setText(const QString& t);
    void paint(QPainter* p) override;

signals:
    void changed();
};

// Sizes itself to its state: 13 x 13 clock, the "!" at 13 px, or the 16 x 10 ticks. The failed mark
// takes the danger colour of the current theme.
class DeliveryMarkItem : public PainterItem<DeliveryMarkPainter> {
    Q_OBJECT
    Q_PROPERTY(int tick READ tick WRITE setTick NOTIFY changed)
    Q_PROPERTY(QColor colour READ colour WRITE setColour NOTIFY changed)

public:
    explicit DeliveryMarkItem(QQuickItem* parent = nullptr);
    int tick() const { return static_cast<int>(painter_.tick); }
    void setTick(int tick);
    QColor colour() const { return painter_.colour; }
    void setColour(const QColor& c);
    void paint(QPainter* p) override;

signals:
    void changed();

private:
    void apply(DeliveryMarkPainter next);
};

}  // namespace orvel::design
