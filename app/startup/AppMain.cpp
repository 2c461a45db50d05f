#include "startup/AppMain.h"

#include <QLoggingCategory>
#include <QQmlContext>
#include <QQmlEngine>

#include "account/AccountArea.h"
#include "assistant/AssistantArea.h"
#include "calls/CallsArea.h"
#include "chats/ChatsArea.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "core/async/Clock.h"
#include "core/async/Spawn.h"
#include "core/crash/CrashLogStore.h"
#include "core/crash/CrashReporter.h"
#include "core/crash/ErrorHooks.h"
#include "core/hooks/AreaInstall.h"
#include "core/licences/LicenceRegistry.h"
#include "core/providers/AppProviders.h"
#include "core/providers/ProviderScope.h"
#include "core/settings/SettingsStore.h"
#include "core/storage/PreferencesStore.h"
#include "media/MediaArea.h"
#include "ondevice/OnDeviceArea.h"
#include "orvel/engine/AppEntry.h"
#include "orvel/engine/Engine.h"
#include "orvel/engine/ViewController.h"
#include "shell/ShellArea.h"
#include "shell/shell/AppRootEntry.h"
#include "shell/shell/AppShell.h"
#include "social/SocialArea.h"

Q_LOGGING_CATEGORY(lcStartup, "orvel.startup")

namespace orvel {

namespace {

// Each area, lowest first, registers its screens, slots and provider bodies.
AreaInstall installAreas() {
    AreaInstall install;
    ondevice::installOnDeviceArea(install);
    chats::installChatsArea(install);
    account::installAccountArea(install);
    media::installMediaArea(install);
    assistant::installAssistantArea(install);
    calls::installCallsArea(install);
    social::installSocialArea(install);
    shell::installShellArea(install);
    return install;
}

}  // namespace

AppRuntime::AppRuntime() = default;
AppRuntime::~AppRuntime() {
    // Providers go before the services they were given; the hooks stay until the very end.
    storeWatch.close();
    scope.reset();
    settings.reset();
}

QCoro::Task<> runStartup(AppRuntime& runtime, StartupSteps steps) {
    // 1 and 2: the toolkit's binding exists (the host made the application object) and a desktop
    // window has no system bars to draw behind.
    // 3: the asynchronous preferences, without a cache of their own.
    runtime.preferences = std::make_shared<AsyncPreferences>(steps.preferencesFile);
    // 4: the crash log and the reporter over it.
    runtime.crashLog = std::make_shared<CrashLogStore>(runtime.preferences);
    runtime.crashReporter = std::make_shared<CrashReporter>(runtime.crashLog, [] { return systemClock().now(); });
    // 5: from here on, failures become crash records.
    runtime.errorHooks = installErrorHooks(runtime.crashReporter);
    try {
        // 6: the model licences, produced only when the licence page asks.
        static bool licencesRegistered = false;
        if (!licencesRegistered) {
            registerModelLicences();
            licencesRegistered = true;
        }
        // 7: the settings with every stored key.
        auto preferences = runtime.preferences;
        runtime.settings = co_await steps.loadSettings(preferences);
        // 8: the provider container with exactly two injected values, in this order; first the
        // areas install what the lower areas and the shell read.
        AreaInstall install = installAreas();
        installShellInputs(std::move(install.shellInputs));
        std::vector<ProviderOverride> overrides;
        overrides.push_back(settingsStoreProvider.overrideWithValue(runtime.settings));
        overrides.push_back(crashReporterProvider.overrideWithValue(runtime.crashReporter));
        runtime.scope = std::make_unique<ProviderScope>(std::move(overrides));
        for (const auto& step : install.withContainer) step(runtime.scope->container());
        // 9: the root component, with the first frame scheduled by the window.
        if (!steps.attachRoot(runtime)) throw std::runtime_error("the root component could not be created");
        runtime.rootStarted = true;
        if (steps.openUserStore) {
            // The user's chat store opens in the background; screens watch it when they need it.
            runtime.storeWatch = runtime.scope->container().listen(
                chats::chatRepositoryProvider,
                [](const auto&, const AsyncValue<std::shared_ptr<chats::ChatRepository>>& next) {
                    if (!next.hasError()) return;
                    QString type;
                    describeError(next.error(), &type);
                    qCWarning(lcStartup).noquote() << "the chat store did not open:" << type;
                },
                true);
        }
    } catch (...) {
        reportUncaughtError(std::current_exception(), QStringLiteral("zone"));
    }
}

int appMain(OrvelAppContext& context) {
    if (!context.view || !context.qmlEngine) return 2;
    // The kit's fonts load with the theme, when the first screen with text is built after the
    // splash's first frame.
    // The runtime lives as long as the engine that started it.
    auto* holder = new QObject(context.engine);
    auto runtime = std::shared_ptr<AppRuntime>(new AppRuntime());
    QObject::connect(holder, &QObject::destroyed, [runtime]() mutable { runtime.reset(); });
    // The root's QML modules load on the loader's thread while the areas install.
    shell::prepareAppRoot(context);
    StartupSteps steps;
    steps.preferencesFile = processPreferences();
    steps.openUserStore = true;
    steps.loadSettings = [](std::shared_ptr<AsyncPreferences> p) { return SettingsStore::load(std::move(p)); };
    steps.attachRoot = [view = context, holder](AppRuntime& rt) mutable {
        rt.scope->attachTo(view.qmlEngine->rootContext());
        shell::AppShell* shell = shell::showAppRoot(view, rt.scope->container());
        if (!shell) return false;
        // The runtime (and its container) goes right after the shell that reads it, while the
        // engine's messenger and QML engine are still alive.
        holder->setParent(shell);
        return true;
    };
    spawn(runStartup(*runtime, std::move(steps)), QStringLiteral("zone"));
    return 0;
}

}  // namespace orvel
