/*
 * Switches the application's cursor flash time between the platform's own value and zero,
 * following the input of one watched window. Input seen by the event filter goes to wake(), which
 * restores blinking and arms the timer that ends in rest().
 */
#include "shell/shell/CursorBlinkRest.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

#include "core/async/Clock.h"

namespace orvel::shell {

CursorBlinkRest::CursorBlinkRest(TimerFactory& timers, QObject* parent)
    : QObject(parent), timers_(timers), flashTimeMs_(QGuiApplication::styleHints()->cursorFlashTime()) {}

CursorBlinkRest::~CursorBlinkRest() {
    if (window_) window_->removeEventFilter(this);
    // The style hint belongs to the whole application, so a rest still in force would outlive this
    // object.
    if (resting_) QGuiApplication::styleHints()->setCursorFlashTime(flashTimeMs_);
}

void CursorBlinkRest::watch(QWindow* window) {
    if (window_ == window) return;
    if (window_) window_->removeEventFilter(this);
    window_ = window;
    if (!window_) return;
    window_->installEventFilter(this);
    wake();
}

bool CursorBlinkRest::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
            wake();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void CursorBlinkRest::wake() {
    if (resting_) {
        resting_ = false;
        QGuiApplication::styleHints()->setCursorFlashTime(flashTimeMs_);
    }
    // Without a timer rest() is never reached, so resting_ stays false and the platform's setting
    // is left untouched.
    if (flashTimeMs_ <= 0) return;  // the desktop blinks no cursor
    restTimer_ = timers_.singleShot(kRestMs, [this]() { rest(); });
}

void CursorBlinkRest::rest() {
    restTimer_.reset();
    resting_ = true;
    // A flash time of zero keeps every cursor lit without a timer.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}

}  // namespace orvel::shell
