#include "shell/ShellArea.h"

#include "core/navigation/Navigator.h"
#include "core/screens/ScreenRegistry.h"
#include "shell/routing/RouterProvider.h"

namespace orvel::shell {

void installShellArea(AreaInstall&) {
    const QString module = QStringLiteral("Orvel.Shell");
    ScreenRegistry& screens = ScreenRegistry::instance();
    for (const char* screen : {"HomeScaffold", "WelcomeScreen", "HelloScreen"})
        screens.registerScreen(QString::fromLatin1(screen), {module, QString::fromLatin1(screen)});
    screens.registerScreen(QString::fromLatin1(ScreenRegistry::kPlaceholder),
                           {module, QStringLiteral("PlaceholderPage")});
    screens.registerScreen(QStringLiteral("ScreenPage"), {module, QStringLiteral("ScreenLoader")});
    screens.registerScreen(QStringLiteral("DesktopSettings"), {module, QStringLiteral("DesktopSettingsSection")});
    screens.registerScreen(QStringLiteral("SwanHeader"), {module, QStringLiteral("SwanHeader")});
    installNavigator([](Ref& ref) -> std::shared_ptr<Navigator> { return ref.read(routerProvider); });
}

}  // namespace orvel::shell
