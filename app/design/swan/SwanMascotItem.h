#pragma once

#include <QColor>
#include <QPointer>

#include "design/motion/ItemExposure.h"
#include "design/motion/MotionClock.h"
#include "design/painters/PaintedImageItem.h"
#include "design/swan/SwanDotsPainter.h"
#include "design/swan/SwanMode.h"

namespace orvel::design {

class SceneBackdrop;

// The swan mascot's painted square (QML `SwanMascot` wraps it with its accessibility label). Moves in
// its mode only below a live backdrop; otherwise shows the still figure. Without a colour it takes the
// current theme's swan colour. Sizes of 20 and below use the small style.
class SwanMascotItem : public PaintedImageItem {
    Q_OBJECT
    Q_PROPERTY(double size READ mascotSize WRITE setMascotSize NOTIFY sizeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor RESET resetColor NOTIFY colorChanged)
    Q_PROPERTY(int mode READ modeIndex WRITE setModeIndex NOTIFY modeChanged)
    Q_PROPERTY(double time READ time NOTIFY timeChanged)
    Q_PROPERTY(bool moving READ moving NOTIFY timeChanged)

public:
    explicit SwanMascotItem(QQuickItem* parent = nullptr);
    ~SwanMascotItem() override;

    double mascotSize() const { return size_; }
    void setMascotSize(double size);
    QColor color() const;
    void setColor(const QColor& color);
    void resetColor();
    OrvelSwanMode mode() const { return mode_; }
    int modeIndex() const { return static_cast<int>(mode_); }
    void setModeIndex(int mode);
    double time() const { return clock_->time(); }
    bool moving() const { return clock_->running(); }
    bool small() const { return size_ <= 20; }
    SwanPaintArgs paintArgs() const;

    // Outside a moving mode or a live backdrop the mascot shows its still moment. It moves at most 20
    // times a second, on a timer, so the window draws no frame between its steps.
    static constexpr MotionClock::Style kClockStyle{.stillTime = 5.0, .minStepMicros = 0};
    static constexpr qint64 kStepMs = 50;

    // Replaces the ticker source (tests drive the mascot by hand).
    void setTickerFactory(TickerFactory tickers);

    void paint(QPainter* painter) override;

signals:
    void sizeChanged();
    void colorChanged();
    void modeChanged();
    void timeChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void bindClock();
    void gateClock();
    void findScope();

    double size_ = 24;
    QColor color_;  // invalid: the theme's swan colour
    OrvelSwanMode mode_ = OrvelSwanMode::still;
    std::unique_ptr<MotionClock> clock_;
    std::unique_ptr<ItemExposure> exposure_;  // after the clock: goes first
    double paintedTime_ = 5.0;                // the moment on screen
    QImage frame_;                            // the dots' pixels where the painter has none
    QPointer<QQuickItem> scope_;  // a backdrop; held as an item, since it is told apart while it is destroyed
    QMetaObject::Connection scopeConnection_;
};

}  // namespace orvel::design
