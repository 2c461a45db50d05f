#pragma once

#include <QCoroTask>
#include <memory>

namespace orvel {
class SettingsStore;
}

namespace orvel::shell {

// The settings the onboarding reads and writes.
class OnboardingSettings {
public:
    virtual ~OnboardingSettings() = default;
    virtual bool crashReports() const = 0;  // absent: false
    virtual QCoro::Task<> setCrashReports(bool on) = 0;
    virtual QCoro::Task<> markOnboarded() = 0;
};

// The onboarding settings of the application's settings store.
class StoreOnboardingSettings final : public OnboardingSettings {
public:
    explicit StoreOnboardingSettings(std::shared_ptr<SettingsStore> store) : store_(std::move(store)) {}
    bool crashReports() const override;
    QCoro::Task<> setCrashReports(bool on) override;
    QCoro::Task<> markOnboarded() override;

private:
    std::shared_ptr<SettingsStore> store_;
};

}  // namespace orvel::shell
