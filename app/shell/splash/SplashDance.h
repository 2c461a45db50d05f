#pragma once

#include <QString>
#include <memory>

namespace orvel::shell {

// The two dance moments of the splash.
enum class OrvelDance { start, finale };

// "OrvelDance." followed by the value name.
QString danceText(OrvelDance dance);

// A hook the splash calls at its moments; the splash relies on no result or effect of the calls.
class SplashDance {
public:
    virtual ~SplashDance() = default;
    // A dance moment of the splash begins.
    virtual void play(OrvelDance dance, bool splashSeen) = 0;
    // The figure at this position of the splash schedule has just finished forming.
    virtual void cue(int position) = 0;
    // The splash is over or torn down.
    virtual void stop() = 0;
};

// The stateless default: makes no haptic, sound or platform call.
class NoSplashDance final : public SplashDance {
public:
    void play(OrvelDance, bool) override {}
    void cue(int) override {}
    void stop() override {}
};

// The one constant default instance (the value of the splash dance provider).
std::shared_ptr<SplashDance> defaultSplashDance();

}  // namespace orvel::shell
