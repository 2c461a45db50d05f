#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <memory>

namespace orvel {
class TimerFactory;
class TimerHandle;
}  // namespace orvel

namespace orvel::shell {

// Text cursors blink while the user works and come to rest, lit, once the window has had no key,
// click, wheel or input-method event for kRestMs, as desktop toolkits do; a window left alone then
// draws nothing. The next such event makes them blink again.
class CursorBlinkRest : public QObject {
public:
    explicit CursorBlinkRest(TimerFactory& timers, QObject* parent = nullptr);
    ~CursorBlinkRest() override;

    void watch(QWindow* window);
    bool resting() const { return resting_; }

    static constexpr qint64 kRestMs = 10000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wake();
    void rest();

    TimerFactory& timers_;
    QPointer<QWindow> window_;
    std::unique_ptr<TimerHandle> restTimer_;
    int flashTimeMs_ = 0;  // the platform's, restored on input
    bool resting_ = false;
};

}  // namespace orvel::shell
