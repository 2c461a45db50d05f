/*
 * Brings up the root app in the view of the given context. showAppRoot() sets the messenger,
 * builds the shell, registers the QML types, attaches the window and loads the root component
 * last. That order matters because the root's QML can ask for the Shell singleton, whose callback
 * looks up the shell by engine.
 */
#include "foundation/shell/AppRootEntry.h"

#include <QQmlEngine>
#include <QQuickWindow>

#include "foundation/desktop/AppMessenger.h"
#include "foundation/routing/ScreenRegistry.h"
#include "foundation/shell/AppShell.h"
#include "foundation/shell/SwipePagerArea.h"
#include "foundation/shell/ShellLog.h"
#include "orvel/engine/AppEntry.h"
#include "orvel/engine/ViewController.h"

namespace orvel {

namespace {
constexpr const char* kModule = "Orvel.Foundation";
}

void registerShellQml() {
    // Registration is process-wide, so a second call returns here instead of registering the types
    // and screens again.
    static bool registered = false;
    if (registered) return;
    registered = true;
    qmlRegisterType<SwipePagerArea>(kModule, 1, 0, "SwipePagerArea");
    // The tab shell's page and the first-run screens are the shell's own.
    for (const char* screen : {"HomeScaffold", "WelcomeScreen", "HelloScreen"})
        ScreenRegistry::instance().registerScreen(QString::fromLatin1(screen),
                                                  {QString::fromLatin1(kModule), QString::fromLatin1(screen)});
    qmlRegisterSingletonType<AppShell>(kModule, 1, 0, "Shell", [](QQmlEngine* engine, QJSEngine*) -> QObject* {
        AppShell* shell = AppShell::forEngine(engine);
        // Without this the QML engine would own the singleton object and delete it along with
        // itself.
        if (shell) QJSEngine::setObjectOwnership(shell, QJSEngine::CppOwnership);
        return shell;
    });
}

AppShell* showAppRoot(OrvelAppContext& context, ProviderContainer& container) {
    if (!context.view || !context.qmlEngine) return nullptr;
    setAppMessenger(context.messenger);
    auto* shell = new AppShell(container, context.qmlEngine, context.view);
    registerShellQml();
    if (QQuickWindow* window = context.view->window()) {
        window->setTitle(shell->title());
        shell->attachWindow(window);
    }
    if (!context.view->setRootFromModule(QString::fromLatin1(kModule), QStringLiteral("AppRoot"))) {
        qCWarning(lcShell) << "the root app could not be created";
        return nullptr;
    }
    return shell;
}

}  // namespace orvel
