#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

#include "design/motion/Ticker.h"
#include "shell/splash/SplashDance.h"
#include "shell/splash/SplashTimeline.h"
#include "shell/splash/SwanParticleField.h"

namespace orvel::shell {

// What the splash scene is built with.
struct SplashSceneConfig {
    bool splashSeen = false;    // selects the short script
    bool haptics = true;        // carried along; nothing in the splash consults it
    bool reduceMotion = false;  // the negation of live_background
    bool platformReducesMotion = false;
    double swanSize = 176.0;  // resting width of the swan, logical pixels
};

// The state of the splash scene: one ticker drives the time, the timeline, the dance calls and the
// fade-out, and reports done once.
class SplashAnimation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the splash overlay")
    Q_PROPERTY(double time READ time NOTIFY timeChanged)
    Q_PROPERTY(double opacity READ opacity NOTIFY opacityChanged)
    Q_PROPERTY(bool reduced READ reduced CONSTANT)

public:
    static constexpr double kFadeSeconds = 0.3;

    struct Hooks {
        std::function<bool()> ready;
        std::function<void()> onDone;
        std::function<void(OrvelDance, bool)> onDance;
        std::function<void(int)> onCue;
    };

    SplashAnimation(const SplashSceneConfig& config, Hooks hooks, const design::TickerFactory& tickers,
                    QObject* parent = nullptr);
    ~SplashAnimation() override;

    // Runs once: picks the script, decides the reduced path, sends the start dance, starts the ticker.
    void start();
    // One ticker frame, `elapsedMicros` after the ticker started.
    void tick(qint64 elapsedMicros);
    // Stops and releases the ticker; nothing is reported afterwards.
    void dispose();

    const SplashSceneConfig& config() const { return config_; }
    double time() const { return time_; }
    double opacity() const { return opacity_; }
    bool reduced() const { return reduced_; }
    bool started() const { return started_; }
    bool fading() const { return fading_; }
    bool done() const { return done_; }
    bool formedReached() const { return formedReached_; }
    bool finaleSent() const { return finaleSent_; }
    const SplashTimeline& timeline() const { return timeline_; }
    SwanParticleField& particles() { return particles_; }
    bool tickerActive() const { return ticker_ && ticker_->isActive(); }

    // Pointer down, move and hover disturb the particles near the pointer; up, cancel and exit end it.
    Q_INVOKABLE void setPointer(double x, double y) { particles_.setPointer(QPointF(x, y)); }
    Q_INVOKABLE void clearPointer() { particles_.clearPointer(); }

signals:
    void timeChanged();
    void opacityChanged();

private:
    void advance(double t);
    bool isReady() const { return hooks_.ready && hooks_.ready(); }

    SplashSceneConfig config_;
    Hooks hooks_;
    SplashTimeline timeline_;
    std::unique_ptr<design::Ticker> ticker_;
    SwanParticleField particles_;
    double time_ = 0;
    bool reduced_ = false;
    bool started_ = false;
    bool finaleSent_ = false;
    bool formedReached_ = false;
    bool fading_ = false;
    bool done_ = false;
    bool disposed_ = false;
    double opacity_ = 1.0;
    double lastTime_ = 0;
    std::optional<qint64> fadeStart_;
};

}  // namespace orvel::shell
