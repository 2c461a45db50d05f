#pragma once

#include <QObject>
#include <memory>

#include "core/async/Clock.h"
#include "core/hooks/ShellInputs.h"
#include "core/navigation/AuthState.h"

namespace orvel::shell {

// The per-user local store as the splash sees it.
// Decides when the splash may give way: once the session is known, and for a signed-in user once the
// local store has opened or failed, or at most 6 s after the first evaluation that found it loading.
class SplashGate : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
public:
    static constexpr qint64 kStoreWaitCapMs = 6000;

    explicit SplashGate(TimerFactory& timers, QObject* parent = nullptr);

    bool ready() const { return ready_; }
    // Runs the evaluation with the current inputs; `ready` never turns false again.
    void update(const AuthState& session, LocalStoreState store);
    // Stops the readiness timer (the splash finished or went away).
    Q_INVOKABLE void cancelTimer() { timer_.reset(); }
    bool timerRunning() const { return timer_ && timer_->isActive(); }

signals:
    void readyChanged();

private:
    bool isAppReady();

    TimerFactory& timers_;
    AuthState session_;
    LocalStoreState store_ = LocalStoreState::Loading;
    std::unique_ptr<TimerHandle> timer_;
    bool timerStarted_ = false;
    bool timedOut_ = false;
    bool ready_ = false;
};

}  // namespace orvel::shell
