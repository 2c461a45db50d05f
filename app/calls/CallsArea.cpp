#include "calls/CallsArea.h"

#include "assistant/voice/VoiceProviders.h"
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
    // The wake word stays off while a call rings or runs.
    assistant::installInCallSource([](Ref& ref) {
        const CallState state = ref.watch(callStateProvider);
        return state != CallState::idle && state != CallState::ended;
    });
}

}  // namespace orvel::calls
