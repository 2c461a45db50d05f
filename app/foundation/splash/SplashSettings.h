#pragma once

namespace orvel {

// The settings the splash reads and writes.
class SplashSettings {
public:
    virtual ~SplashSettings() = default;
    virtual bool splashSeen() const = 0;      // absent: false
    virtual bool splashHaptics() const = 0;   // absent: true
    virtual bool liveBackground() const = 0;  // absent: true
    // Stores splash_seen = true; started and not awaited.
    virtual void markSplashSeen() = 0;
};

}  // namespace orvel
