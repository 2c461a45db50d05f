#include "design/gestures/DismissibleViewerModel.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace orvel::design {

void DismissibleViewerModel::setHeight(double height) {
    height_ = std::isfinite(height) && height > 0 ? std::max(1.0, height) : 600.0;
    emit offsetChanged();  // the drawing values depend on the height
}

double DismissibleViewerModel::progress() const { return std::clamp(std::abs(offset()) / (0.5 * height_), 0.0, 1.0); }
double DismissibleViewerModel::childScale() const { return 1.0 - 0.12 * progress(); }
double DismissibleViewerModel::backdropOpacity() const { return 1.0 - progress(); }

void DismissibleViewerModel::setDismissing(bool value) {
    if (value == dismissing_) return;
    dismissing_ = value;
    emit dismissingChanged();
}

void DismissibleViewerModel::onDragStart(const DragStartDetails&) {
    // A viewer on its way out is not caught again: stopping it would leave it half off-screen.
    if (!dismissing_) stopOffset();
}

void DismissibleViewerModel::onDragUpdate(const DragUpdateDetails& details) {
    if (dismissing_) return;
    setOffset(offset() + details.primaryDelta);
}

// A run still going is cancelled while its callback can reach the whole object.
DismissibleViewerModel::~DismissibleViewerModel() { stopOffset(); }

void DismissibleViewerModel::onDragEnd(const DragEndDetails& details) {
    if (dismissing_) return;
    const double v = details.primaryVelocity;
    const double s = offset() >= 0 ? 1.0 : -1.0;
    const double toward = v * s;
    const double travel = std::abs(offset()) / height_ * kTravelFactor;
    if (toward > kFlingVelocity || (toward > kReturnVelocity && travel > kTravelThreshold)) {
        setDismissing(true);
        QPointer<DismissibleViewerModel> self(this);
        springOffset(s * height_, v, kSpringMotion, [self](bool completed) {
            if (!self || !completed) return;
            if (self->dismiss_) {
                self->dismiss_();
                return;
            }
            if (self->pop_ && self->pop_()) return;
            if (!self) return;
            // Nothing took the viewer away: bring it back instead of leaving it off-screen.
            self->setDismissing(false);
            self->springOffset(0.0, 0.0, kSpringMotion);
        });
        return;
    }
    springOffset(0.0, v, kSpringMotion);
}

void DismissibleViewerModel::onDragCancel() {
    if (dismissing_) return;
    springOffset(0.0, 0.0, kSpringMotion);
}

}  // namespace orvel::design
