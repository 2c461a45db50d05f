#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>

#include "core/providers/ProviderContainer.h"

struct OrvelAppContext;

namespace orvel {

class AsyncPreferences;
class CrashLogStore;
class CrashReporter;
class ErrorHooks;
class PreferencesStore;
class ProviderScope;
class SettingsStore;

// What start-up creates; lives as long as the application module runs.
struct AppRuntime {
    AppRuntime();
    ~AppRuntime();
    std::shared_ptr<AsyncPreferences> preferences;
    std::shared_ptr<CrashLogStore> crashLog;
    std::shared_ptr<CrashReporter> crashReporter;
    std::unique_ptr<ErrorHooks> errorHooks;
    std::shared_ptr<SettingsStore> settings;
    std::unique_ptr<ProviderScope> scope;
    ProviderSubscription storeWatch;
    bool rootStarted = false;
};

struct StartupSteps {
    // The preferences file of this process.
    std::shared_ptr<PreferencesStore> preferencesFile;
    // Loads the settings with every stored key (SettingsStore::load unless replaced in tests).
    std::function<QCoro::Task<std::shared_ptr<SettingsStore>>(std::shared_ptr<AsyncPreferences>)> loadSettings;
    // Places the provider scope above the root component and shows it; false when that fails.
    std::function<bool(AppRuntime&)> attachRoot;
    // Opens the user's chat store once the root is up.
    bool openUserStore = false;
};

// The start-up steps in their order; only the settings load is awaited. A failure after the error
// hooks are installed is recorded as a fatal crash and the root is not started.
QCoro::Task<> runStartup(AppRuntime& runtime, StartupSteps steps);

// The application module's start-up; returns 0 once the steps are under way.
int appMain(OrvelAppContext& context);

}  // namespace orvel
