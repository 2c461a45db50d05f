/*
 * Registers the model panel's screen and fills the shell's import hook. A path given to that hook
 * goes to the on-device controller, whose import runs on its own while the hook moves the user to
 * the model's screen.
 */
#include "ondevice/OnDeviceArea.h"

#include "core/async/Spawn.h"
#include "core/hooks/ShellHooks.h"
#include "core/navigation/Navigator.h"
#include "core/screens/ScreenRegistry.h"
#include "ondevice/controller/OnDeviceModelController.h"

namespace orvel::ondevice {

void installOnDeviceArea(AreaInstall& install) {
    ScreenRegistry::instance().registerScreen(QStringLiteral("OnDeviceModelPanel"),
                                              {QStringLiteral("Orvel.Ondevice"), QStringLiteral("ModelPanelView")});
    install.withContainer.push_back([](ProviderContainer& container) {
        // The container is captured by reference and must outlive the hook.
        container.read(shellHooksProvider)->importModel = [&container](const QString& path) {
            // Read at each import, not at installation, so the hook does not hold on to a
            // controller.
            std::shared_ptr<OnDeviceModelController> controller = container.read(onDeviceModelProvider);
            spawn(
                [](std::shared_ptr<OnDeviceModelController> c, QString p) -> QCoro::Task<> {
                    // The parameter keeps the controller alive until the import ends.
                    co_await c->importModelFile(std::move(p));
                }(std::move(controller), path),
                QStringLiteral("ondevice.import"));
            // The model's screen shows the copy and what follows.
            if (std::shared_ptr<Navigator> navigator = container.read(navigatorProvider);
                navigator && navigator->currentLocation() != QLatin1String("/ondevice"))
                navigator->pushLocation(QStringLiteral("/ondevice"));
        };
    });
}

}  // namespace orvel::ondevice
