#include "shell/shell/AppRootEntry.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>

#include "core/host/AppMessenger.h"
#include "orvel/engine/AppEntry.h"
#include "orvel/engine/ViewController.h"
#include "shell/ShellLog.h"
#include "shell/shell/AppShell.h"

namespace orvel::shell {

namespace {

// The compiled file of the module's AppRoot type.
QUrl appRootUrl() { return QUrl(QStringLiteral("qrc:/Orvel/Shell/AppRoot.qml")); }

}  // namespace

void prepareAppRoot(OrvelAppContext& context) {
    if (context.view && context.qmlEngine) context.view->prepareRoot(appRootUrl());
}

AppShell* showAppRoot(OrvelAppContext& context, ProviderContainer& container) {
    if (!context.view || !context.qmlEngine) return nullptr;
    setAppMessenger(context.messenger);
    auto* shell = new AppShell(container, context.qmlEngine, context.view);
    if (QQuickWindow* window = context.view->window()) {
        window->setTitle(shell->title());
        shell->attachWindow(window);
        // The first frame shows the splash alone; the hosts and pages below it follow.
        shell->holdChainForFirstFrame(window);
    }
    if (!context.view->setRoot(appRootUrl())) {
        qCWarning(lcShell) << "the root app could not be created";
        return nullptr;
    }
    return shell;
}

}  // namespace orvel::shell
