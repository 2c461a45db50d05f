/*
 * Combines item visibility, window visibility, exposure and the minimised state into one flag.
 * follow() moves the event filter and the visibility connection to whichever window now holds the
 * item. Each source of change ends in refresh(), which works out the whole flag again and signals
 * only when it flips.
 */
#include "design/motion/ItemExposure.h"

#include <QEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace orvel::design {

ItemExposure::ItemExposure(QQuickItem* item) : item_(item) {
    connect(item_, &QQuickItem::visibleChanged, this, &ItemExposure::refresh);
    connect(item_, &QQuickItem::windowChanged, this, &ItemExposure::follow);
    follow(item_->window());
}

ItemExposure::~ItemExposure() {
    if (window_) window_->removeEventFilter(this);
}

void ItemExposure::follow(QQuickWindow* window) {
    if (window_) window_->removeEventFilter(this);
    disconnect(visibility_);
    window_ = window;
    if (window_) {
        // Exposure has no signal of its own: its events pass through the window.
        window_->installEventFilter(this);
        visibility_ = connect(window_, &QWindow::visibilityChanged, this, &ItemExposure::refresh);
    }
    // Also needed without a window: the flag then turns false.
    refresh();
}

bool ItemExposure::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ &&
        (event->type() == QEvent::Expose || event->type() == QEvent::Show || event->type() == QEvent::Hide))
        refresh();
    // The filter only watches; false lets the event go on to the window.
    return false;
}

void ItemExposure::refresh() {
    const bool shown = item_->isVisible() && window_ && window_->isVisible() && window_->isExposed() &&
                       window_->visibility() != QWindow::Minimized;
    if (shown == shown_) return;
    shown_ = shown;
    emit shownChanged(shown_);
}

}  // namespace orvel::design
