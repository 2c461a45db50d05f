/*
 * Connects horizontal drags to the tab pager's offset and turns a release into a switch request.
 * The gesture area feeds the recognised drag to its model, which moves one animated offset by the
 * pager rules and springs it back to zero. A switch is only asked for: the model's request leaves
 * the area as changed, and the index moves when the owner sets it.
 */
#include "shell/shell/SwipePagerArea.h"

#include <limits>

#include "design/gestures/Haptics.h"
#include "shell/shell/SwipePagerRules.h"

namespace orvel::shell {

namespace {
constexpr double kUnbounded = std::numeric_limits<double>::max();
}

SwipePagerModel::SwipePagerModel(QObject* parent) : QObject(parent), offset_(-kUnbounded, kUnbounded, 0.0) {
    connect(&offset_, &design::AnimationController::valueChanged, this, &SwipePagerModel::offsetChanged);
}

// Keeps a positive width before layout, because the release rule refuses to switch on a zero
// width.
double SwipePagerModel::width() const { return width_ > 0 ? width_ : pager::kUnlaidWidth; }

double SwipePagerModel::opacity() const { return pager::opacity(offset(), width()); }

bool SwipePagerModel::canDrag(int direction) const { return pager::acceptsDrag(index_, direction, count_); }

// Stops a settle still running, so the new drag continues from where the page is.
void SwipePagerModel::onDragStart(const design::DragStartDetails&) { offset_.stop(); }

void SwipePagerModel::onDragUpdate(const design::DragUpdateDetails& details) {
    offset_.setValue(pager::dragUpdate(offset(), details.primaryDelta, index_, count_));
}

void SwipePagerModel::onDragEnd(const design::DragEndDetails& details) {
    const double vx = details.primaryVelocity;
    const pager::EndDecision decision = pager::dragEnd(offset(), vx, width(), index_, count_);
    if (decision.switchTo) {
        design::haptics().lightImpact();
        emit switchRequested(*decision.switchTo);
        // The page re-enters from the neighbour's side: at width 400 a leftward swipe sets +88,
        // which then springs to 0.
        offset_.setValue(decision.offset);
    }
    // Runs with or without a switch, so a released page returns to rest.
    settle(vx);
}

void SwipePagerModel::onDragCancel() { settle(0); }

void SwipePagerModel::settle(double velocity) {
    design::animateWithSpring(offset_, 0.0, velocity, true, design::kSpringMotion);
}

SwipePagerArea::SwipePagerArea(QQuickItem* parent) : design::GestureArea(parent) {
    setRecognizer({design::DragAxis::Horizontal, 0, design::kDefaultDragSlop, {}}, &model_);
    connect(&model_, &SwipePagerModel::offsetChanged, this, &SwipePagerArea::offsetChanged);
    connect(&model_, &SwipePagerModel::switchRequested, this, &SwipePagerArea::changed);
}

void SwipePagerArea::setCurrentIndex(int index) {
    if (index == model_.index()) return;
    model_.setIndex(index);
    emit currentIndexChanged();
}

void SwipePagerArea::setPageCount(int count) {
    if (count == count_) return;
    count_ = count;
    model_.setCount(count);
    emit pageCountChanged();
}

void SwipePagerArea::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    design::GestureArea::geometryChange(newGeometry, oldGeometry);
    model_.setWidth(newGeometry.width());
}

}  // namespace orvel::shell
