#pragma once

#include <QPointF>
#include <QWindow>

namespace orvel::test {

// Sends mouse events to a window with timestamps of its own, so drags have exact speeds.
class PointerDriver {
public:
    explicit PointerDriver(QWindow* window) : window_(window) {}

    qint64 now() const { return timeMs_; }
    void wait(qint64 ms) { timeMs_ += ms; }

    void press(QPointF pos);
    void move(QPointF pos);
    void release(QPointF pos);
    void hover(QPointF pos);
    // Press, release and a pause long enough that the next press is no double click.
    void click(QPointF pos);
    // Presses at `from`, moves in a straight line to `to` over `durationMs` reported at `hz`,
    // rests `restMs` and releases (unless `release` is false).
    void drag(QPointF from, QPointF to, qint64 durationMs, int hz = 125, qint64 restMs = 0, bool release = true);

private:
    void send(QEvent::Type type, QPointF pos, Qt::MouseButtons buttons, Qt::MouseButton button);

    QWindow* window_;
    qint64 timeMs_ = 100000;
    Qt::MouseButtons buttons_;
    QPointF last_;
    bool entered_ = false;
};

}  // namespace orvel::test
