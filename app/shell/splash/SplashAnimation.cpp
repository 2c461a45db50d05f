/*
 * Advances the splash frame by frame until it has faded out. Each tick updates the time, moves the
 * timeline on, and, once fading is set, lowers the opacity to zero and reports done. Readiness is
 * polled through a hook; it ends the reduced path directly, while the full path first plays its
 * finale.
 */
#include "shell/splash/SplashAnimation.h"

#include <algorithm>

namespace orvel::shell {

SplashAnimation::SplashAnimation(const SplashSceneConfig& config, Hooks hooks, const design::TickerFactory& tickers,
                                 QObject* parent)
    : QObject(parent),
      config_(config),
      hooks_(std::move(hooks)),
      timeline_(splashScriptFor(config.splashSeen)),
      ticker_(tickers([this](qint64 elapsed) { tick(elapsed); })) {}

SplashAnimation::~SplashAnimation() { dispose(); }

void SplashAnimation::start() {
    if (started_ || disposed_) return;
    started_ = true;
    reduced_ = config_.reduceMotion || config_.platformReducesMotion;
    if (!reduced_ && hooks_.onDance) hooks_.onDance(OrvelDance::start, config_.splashSeen);
    if (ticker_) ticker_->start();
}

void SplashAnimation::tick(qint64 elapsedMicros) {
    if (done_ || disposed_) return;
    const double t = static_cast<double>(elapsedMicros) / 1'000'000.0;
    time_ = t;
    emit timeChanged();
    advance(t);
    // Listeners and hooks run above may have disposed of this object.
    if (!fading_ || disposed_) return;
    // The fade counts from its first frame, which therefore still shows opacity 1.
    if (!fadeStart_) fadeStart_ = elapsedMicros;
    const double s = static_cast<double>(elapsedMicros - *fadeStart_) / 1'000'000.0;
    const double opacity = std::clamp(1 - s / kFadeSeconds, 0.0, 1.0);
    if (opacity != opacity_) {
        opacity_ = opacity;
        emit opacityChanged();
    }
    if (opacity_ > 0) return;
    // Set before the hook runs, so a further tick does nothing.
    done_ = true;
    if (ticker_) ticker_->stop();
    if (hooks_.onDone) hooks_.onDone();
}

void SplashAnimation::advance(double t) {
    if (reduced_) {
        if (isReady()) fading_ = true;
        return;
    }
    timeline_.extendTo(t);
    if (!timeline_.end() && hooks_.onCue) {
        // The range starts at the previous frame's time, so a late frame still reports the cues it
        // skipped.
        for (int j : timeline_.reachedBetween(lastTime_, t)) hooks_.onCue(j);
    }
    lastTime_ = t;
    if (!timeline_.end() && isReady()) timeline_.requestFinish(t);
    if (!timeline_.end()) return;
    if (!finaleSent_) {
        finaleSent_ = true;
        if (hooks_.onDance) hooks_.onDance(OrvelDance::finale, config_.splashSeen);
    }
    const double formed = timeline_.formedAt();
    if (!formedReached_ && t >= formed) formedReached_ = true;
    const SplashScript& script = timeline_.script();
    // Formation is followed by the script's pause, title and hold before fading may begin.
    if (t >= formed + script.pauseSeconds + script.titleSeconds + script.holdSeconds) fading_ = true;
}

void SplashAnimation::dispose() {
    if (disposed_) return;
    disposed_ = true;
    if (ticker_) ticker_->stop();
    ticker_.reset();
}

}  // namespace orvel::shell
