#include "calls/CallsArea.h"

#include "calls/controller/CallProviders.h"
#include "chats/conversation/CallAvailability.h"
#include "core/screens/ScreenRegistry.h"

namespace orvel::calls {

void installCallsArea(AreaInstall&) {
    const QString module = QStringLiteral("Orvel.Calls");
    ScreenRegistry& screens = ScreenRegistry::instance();
    screens.registerScreen(QStringLiteral("CallsTab"), {module, QStringLiteral("CallsTab")});
    screens.registerScreen(QStringLiteral("IncomingCallHost"), {module, QStringLiteral("IncomingCallHost")});
    screens.registerScreen(QStringLiteral("CallScreen"), {module, QStringLiteral("CallScreen")});
    screens.registerScreen(QStringLiteral("ReceptionistSettingsScreen"), {module, QStringLiteral("SecretaryScreen")});
    installCallControllerAvailability([](Ref& ref) { return ref.watch(callControllerProvider) != nullptr; });
}

}  // namespace orvel::calls
