/*
 * Feeds mouse events straight into Qt's GUI event handling, stamped from a counter the driver
 * keeps, so no wall-clock time enters a gesture. Press, move, hover and release set or reuse the
 * held buttons and go through one send step, which delivers the event and runs the event loop
 * before returning. Click and drag are built from these and advance the counter between events.
 */
#include "support/PointerDriver.h"

#include <QCoreApplication>
#include <cmath>

Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

namespace orvel::test {

void PointerDriver::send(QEvent::Type type, QPointF pos, Qt::MouseButtons buttons, Qt::MouseButton button) {
    if (!entered_) {
        // The first movement only brings the pointer into the window.
        entered_ = true;
        // One pixel up and left and stamped 500 ms early, so the entry is a separate, older
        // movement: a first event at 100000 is preceded by one at 99500.
        const QPointF before = pos - QPointF(1, 1);
        qt_handleMouseEvent(window_, before, window_->mapToGlobal(before), Qt::NoButton, Qt::NoButton,
                            QEvent::MouseMove, Qt::NoModifier, static_cast<int>(timeMs_ - 500));
        QCoreApplication::processEvents();
    }
    qt_handleMouseEvent(window_, pos, window_->mapToGlobal(pos), buttons, button, type, Qt::NoModifier,
                        static_cast<int>(timeMs_));
    last_ = pos;
    QCoreApplication::processEvents();
}

void PointerDriver::press(QPointF pos) {
    buttons_ = Qt::LeftButton;
    send(QEvent::MouseButtonPress, pos, buttons_, Qt::LeftButton);
}

void PointerDriver::move(QPointF pos) { send(QEvent::MouseMove, pos, buttons_, Qt::NoButton); }

void PointerDriver::hover(QPointF pos) {
    buttons_ = Qt::NoButton;
    send(QEvent::MouseMove, pos, buttons_, Qt::NoButton);
}

void PointerDriver::release(QPointF pos) {
    buttons_ = Qt::NoButton;
    send(QEvent::MouseButtonRelease, pos, buttons_, Qt::LeftButton);
}

void PointerDriver::click(QPointF pos) {
    press(pos);
    wait(30);
    release(pos);
    wait(1000);
}

void PointerDriver::drag(QPointF from, QPointF to, qint64 durationMs, int hz, qint64 restMs, bool doRelease) {
    press(from);
    const double step = 1000.0 / hz;
    const qint64 start = timeMs_;
    for (int i = 1;; ++i) {
        const double t = std::min<double>(i * step, durationMs);
        // Counted from the start, not added up, so rounding does not build up. At 125 Hz a 20 ms
        // drag moves at 8, 16 and 20 ms, the last clamped to the end.
        timeMs_ = start + std::llround(t);
        // A zero duration makes one move, straight to the target.
        const double u = durationMs > 0 ? t / durationMs : 1.0;
        move(from + (to - from) * u);
        if (t >= durationMs) break;
    }
    timeMs_ += restMs;
    if (doRelease) {
        release(to);
        wait(1000);
    }
}

}  // namespace orvel::test
