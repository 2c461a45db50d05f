/*
 * Feeds three conditions into one MotionClock: a live backdrop found by gate(), the exposure of
 * the item, and the reduced-motion setting. The clock decides from them whether to run, and its
 * timeChanged is passed on as the item's own. The signals report only later changes, so
 * componentComplete() reads the present values once.
 */
#include "design/motion/IdleMotion.h"

#include "design/backdrop/SceneBackdrop.h"
#include "design/motion/MotionPolicy.h"

namespace orvel::design {

IdleMotion::IdleMotion(QQuickItem* parent)
    : QQuickItem(parent),
      clock_(kClockStyle, steppedTickers(kStepMs)),
      exposure_(std::make_unique<ItemExposure>(this)) {
    connect(&clock_, &MotionClock::timeChanged, this, &IdleMotion::timeChanged);
    connect(&MotionPolicy::instance(), &MotionPolicy::reducedChanged, this,
            [this](bool reduced) { clock_.setReducedMotion(reduced); });
    connect(exposure_.get(), &ItemExposure::shownChanged, this,
            [this](bool shown) { clock_.setTickersEnabled(shown); });
}

IdleMotion::~IdleMotion() = default;

void IdleMotion::componentComplete() {
    QQuickItem::componentComplete();
    clock_.setReducedMotion(MotionPolicy::instance().reduced());
    clock_.setTickersEnabled(exposure_->shown());
    gate();
}

void IdleMotion::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    // Out of its window (also while an enclosing backdrop is destroyed): nothing to look up.
    if (change == ItemSceneChange && !data.window) {
        // The connection goes first, so the backdrop just left can no longer call gate() for this
        // item.
        QObject::disconnect(scopeConnection_);
        scope_ = nullptr;
        clock_.setMayMove(false);
        return;
    }
    if (change == ItemParentHasChanged || change == ItemSceneChange) gate();
}

void IdleMotion::gate() {
    // The callback runs gate() again, so a change reported by the backdrop looks up the scope
    // afresh.
    scope_ = SceneBackdrop::follow(this, scope_.data(), scopeConnection_, [this]() { gate(); });
    clock_.setMayMove(SceneBackdrop::isLive(scope_.data()));
}

}  // namespace orvel::design
