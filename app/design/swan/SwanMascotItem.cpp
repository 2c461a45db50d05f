/*
 * Drives and paints the animated swan as a Qt Quick item: a stepped clock supplies the time, and
 * each tick decides whether the figure needs a repaint. The clock may move only outside the still
 * mode and below a live backdrop; its tickers follow the item's exposure, and its reduced motion
 * setting follows the motion policy. Painting takes the colour, size style, mode and clock time of
 * the moment and hands them to the dots painter.
 */
#include "design/swan/SwanMascotItem.h"

#include <QPainter>

#include "design/backdrop/SceneBackdrop.h"
#include "design/motion/MotionPolicy.h"
#include "design/theme/OrvelTheme.h"

namespace orvel::design {

SwanMascotItem::SwanMascotItem(QQuickItem* parent)
    : PaintedImageItem(parent),
      clock_(std::make_unique<MotionClock>(kClockStyle, steppedTickers(kStepMs))),
      exposure_(std::make_unique<ItemExposure>(this)) {
    setImplicitSize(size_, size_);
    bindClock();
    // These handlers look up clock_ when they run, so they keep working after setTickerFactory
    // swaps the clock. Only the timeChanged link belongs to one clock, which is why bindClock
    // makes it separately.
    connect(&MotionPolicy::instance(), &MotionPolicy::reducedChanged, this,
            [this](bool reduced) { clock_->setReducedMotion(reduced); });
    connect(exposure_.get(), &ItemExposure::shownChanged, this,
            [this](bool shown) { clock_->setTickersEnabled(shown); });
    connect(OrvelTheme::instance(), &OrvelTheme::changed, this, [this]() {
        if (!color_.isValid()) {
            update();
            emit colorChanged();
        }
    });
}

SwanMascotItem::~SwanMascotItem() = default;

void SwanMascotItem::bindClock() {
    // A step repaints only when the figure changes (the splash swan rests most of its cycle).
    connect(clock_.get(), &MotionClock::timeChanged, this, [this](double t) {
        if (!swanLooksTheSame(mode_, paintedTime_, t)) update();
        // At rest the clock sleeps until the step before the figure moves again.
        const qint64 still = qint64(swanStillFor(mode_, t) * 1000) / kStepMs - 1;
        // With 2 s of stillness left, 2000 / 50 - 1 gives 39 steps, a rest of 1950 ms that ends
        // one step early. A moving figure gives -1 and no rest.
        if (still > 0) clock_->rest(still * kStepMs);
        emit timeChanged();
    });
}

void SwanMascotItem::setTickerFactory(TickerFactory tickers) {
    // The new clock has neither the old one's link nor its settings, so the link, reduced motion,
    // exposure and gate are all applied again.
    clock_ = std::make_unique<MotionClock>(kClockStyle, std::move(tickers));
    bindClock();
    clock_->setReducedMotion(MotionPolicy::instance().reduced());
    clock_->setTickersEnabled(exposure_->shown());
    gateClock();
}

void SwanMascotItem::gateClock() {
    clock_->setMayMove(mode_ != OrvelSwanMode::still && SceneBackdrop::isLive(scope_.data()));
}

void SwanMascotItem::setMascotSize(double size) {
    if (size == size_) return;
    size_ = size;
    setImplicitSize(size_, size_);
    update();
    emit sizeChanged();
}

QColor SwanMascotItem::color() const { return color_.isValid() ? color_ : OrvelTheme::instance()->scene().swanColor; }

void SwanMascotItem::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
    emit colorChanged();
}

void SwanMascotItem::resetColor() { setColor(QColor()); }

void SwanMascotItem::setModeIndex(int mode) {
    // Numbers out of range land on the nearest mode: -1 becomes still, 7 becomes talk.
    const auto next = static_cast<OrvelSwanMode>(std::clamp(mode, 0, 3));
    if (next == mode_) return;
    mode_ = next;
    gateClock();
    update();
    emit modeChanged();
}

void SwanMascotItem::componentComplete() {
    PaintedImageItem::componentComplete();
    clock_->setReducedMotion(MotionPolicy::instance().reduced());
    clock_->setTickersEnabled(exposure_->shown());
    findScope();
}

void SwanMascotItem::itemChange(ItemChange change, const ItemChangeData& data) {
    PaintedImageItem::itemChange(change, data);
    // Out of its window (also while an enclosing backdrop is destroyed): nothing to look up.
    if (change == ItemSceneChange && !data.window) {
        // The link goes first, so the former backdrop can no longer call gateClock on this item.
        QObject::disconnect(scopeConnection_);
        scope_ = nullptr;
        gateClock();
        return;
    }
    if (change == ItemParentHasChanged || change == ItemSceneChange) findScope();
}

void SwanMascotItem::findScope() {
    scope_ = SceneBackdrop::follow(this, scope_.data(), scopeConnection_, [this]() { gateClock(); });
    gateClock();
}

SwanPaintArgs SwanMascotItem::paintArgs() const { return SwanPaintArgs{color(), small(), mode_, clock_->time()}; }

void SwanMascotItem::paint(QPainter* painter) {
    // Remembered so that later ticks compare with the moment drawn here, not with the tick before
    // them.
    paintedTime_ = clock_->time();
    paintSwanDotsThrough(frame_, *painter, size(), paintArgs());
    // The scratch pixels serve the next step; a swan at rest lets them go.
    if (!clock_->running()) frame_ = QImage();
}

}  // namespace orvel::design
