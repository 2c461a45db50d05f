#pragma once

#include <memory>

namespace orvel {
class SettingsStore;
}

namespace orvel::shell {

// The settings the splash reads and writes.
class SplashSettings {
public:
    virtual ~SplashSettings() = default;
    virtual bool splashSeen() const = 0;      // absent: false
    virtual bool splashHaptics() const = 0;   // absent: true
    virtual bool liveBackground() const = 0;  // absent: true
    // Stores splash_seen = true; started and not awaited, a failure is only logged.
    virtual void markSplashSeen() = 0;
};

// The splash settings of the application's settings store.
class StoreSplashSettings final : public SplashSettings {
public:
    explicit StoreSplashSettings(std::shared_ptr<SettingsStore> store) : store_(std::move(store)) {}
    bool splashSeen() const override;
    bool splashHaptics() const override;
    bool liveBackground() const override;
    void markSplashSeen() override;

private:
    std::shared_ptr<SettingsStore> store_;
};

}  // namespace orvel::shell
