/*
 * Decides once when the splash may go: update() stores the latest session and store state, and
 * isAppReady() judges them.
 */
#include "shell/shell/SplashGate.h"

namespace orvel::shell {

SplashGate::SplashGate(TimerFactory& timers, QObject* parent) : QObject(parent), timers_(timers) {}

bool SplashGate::isAppReady() {
    if (session_.kind == AuthState::Kind::Starting) return false;
    if (!session_.isSignedIn()) return true;
    if (store_ != LocalStoreState::Loading || timedOut_) return true;
    // The wait is capped from the first signed-in check that finds the store loading; later
    // updates do not extend it.
    if (!timerStarted_) {
        timerStarted_ = true;
        timer_ = timers_.singleShot(kStoreWaitCapMs, [this]() {
            timedOut_ = true;
            update(session_, store_);
        });
    }
    return false;
}

void SplashGate::update(const AuthState& session, LocalStoreState store) {
    session_ = session;
    store_ = store;
    if (ready_) return;
    if (!isAppReady()) return;
    ready_ = true;
    emit readyChanged();
}

}  // namespace orvel::shell
