/*
 * Keeps the state of a pull from pressed() through pulled() to released(), and of the refresh that
 * trigger() starts and finish() ends.
 */
#include "design/kit/forms/RefreshModel.h"

#include <QPointer>
#include <cmath>

#include "core/async/Spawn.h"
#include "design/DesignLog.h"
#include "design/gestures/Haptics.h"

namespace orvel::design {

void RefreshModel::setPull(double value) {
    value = std::isfinite(value) ? std::max(0.0, value) : 0.0;
    if (value == pull_) return;
    pull_ = value;
    emit pullChanged();
}

// A press made during a refresh does not start a pull.
void RefreshModel::pressed(bool atEdge) { fromEdge_ = atEdge && !refreshing_; }

void RefreshModel::pulled(double distance) {
    if (!fromEdge_) return;
    setPull(distance);
}

void RefreshModel::released() {
    // Read before setPull(0), which would disarm it. A pull of 80 triggers, 79 does not.
    const bool go = fromEdge_ && armed();
    fromEdge_ = false;
    setPull(0);
    if (go) trigger();
}

void RefreshModel::trigger() {
    if (refreshing_) return;
    refreshing_ = true;
    ++generation_;
    emit refreshingChanged();
    haptics().mediumImpact();
    if (!handler_) {
        emit refreshRequested();
        return;
    }
    [[maybe_unused]] auto task = run();
}

QCoro::Task<> RefreshModel::run() {
    QPointer<RefreshModel> self(this);
    const quint64 generation = generation_;
    bool ok = true;
    try {
        co_await handler_();
    } catch (...) {
        QString type;
        describeError(std::current_exception(), &type);
        qCWarning(lcDesign).noquote() << "refresh failed with" << type;
        ok = false;
    }
    // The model may have been destroyed during the await, or finish() called early and a newer
    // refresh started; an older run must not end the newer one.
    if (!self || self->generation_ != generation) co_return;
    self->finish(ok);
}

void RefreshModel::finish(bool ok) {
    // Repeated or late calls are ignored, so failed is emitted at most once per refresh.
    if (!refreshing_) return;
    refreshing_ = false;
    emit refreshingChanged();
    if (!ok) emit failed();
}

}  // namespace orvel::design
