/*
 * Forwards each onboarding setting to the shared settings store and returns its tasks unchanged,
 * so a failed write reaches the caller that awaits it.
 */
#include "shell/onboarding/OnboardingSettings.h"

#include "core/settings/SettingsStore.h"

namespace orvel::shell {

bool StoreOnboardingSettings::crashReports() const { return store_->crashReportsEnabled(); }
QCoro::Task<> StoreOnboardingSettings::setCrashReports(bool on) { return store_->setCrashReports(on); }
QCoro::Task<> StoreOnboardingSettings::markOnboarded() { return store_->markOnboarded(); }

}  // namespace orvel::shell
