/*
 * Shows queued notices one after another: a notice leaves by timer or by hideCurrent, and both
 * paths lead to showNext.
 */
#include "design/kit/snacks/SnackQueue.h"

#include <QPointer>

#include "design/motion/MotionTime.h"

namespace orvel::design {

SnackQueue::SnackQueue(TimerFactory* timers, QObject* parent)
    : QObject(parent), timers_(timers ? timers : motionTime().timers) {}

SnackQueue::~SnackQueue() = default;

int SnackQueue::show(const QString& text, qint64 durationMs) {
    const int id = nextId_++;
    // A duration of zero or less falls back to the 4000 ms default.
    queue_.push_back({id, text, durationMs > 0 ? durationMs : kDurationMs});
    if (!current_)
        showNext();
    else
        emit currentChanged();
    return id;
}

void SnackQueue::hideCurrent() {
    if (!current_) return;
    // Dropped with its notice, so that after an early hide the old timer cannot cut the next
    // notice short.
    timer_.reset();
    current_.reset();
    showNext();
}

void SnackQueue::showNext() {
    if (queue_.empty()) {
        emit currentChanged();
        return;
    }
    current_ = std::make_unique<Snack>(queue_.front());
    queue_.pop_front();
    QPointer<SnackQueue> self(this);
    timer_ = timers_->singleShot(current_->durationMs, [self]() {
        if (self) self->hideCurrent();
    });
    emit currentChanged();
}

}  // namespace orvel::design
