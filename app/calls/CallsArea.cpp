/*
 * Connects the calls area to the rest of the application: screen names go into the shared
 * registry, and three hooks hand other areas a speech sampler, the call availability and an
 * in-call flag. The hooks are functions of a Ref, so call providers are read when a hook runs and
 * not during the installation.
 */
#include "calls/CallsArea.h"

#include "account/settings/SettingsServices.h"
#include "assistant/voice/VoiceProviders.h"
#include "calls/controller/CallProviders.h"
#include "calls/secretary/SecretarySpeechSampler.h"
#include "chats/conversation/CallAvailability.h"
#include "core/host/AppMessenger.h"
#include "core/screens/ScreenRegistry.h"

namespace orvel::calls {

void installCallsArea(AreaInstall&) {
    const QString module = QStringLiteral("Orvel.Calls");
    ScreenRegistry& screens = ScreenRegistry::instance();
    screens.registerScreen(QStringLiteral("CallsTab"), {module, QStringLiteral("CallsTab")});
    screens.registerScreen(QStringLiteral("IncomingCallHost"), {module, QStringLiteral("IncomingCallHost")});
    screens.registerScreen(QStringLiteral("CallScreen"), {module, QStringLiteral("CallScreen")});
    // The registered name and the component differ here: ReceptionistSettingsScreen leads to
    // SecretaryScreen.
    screens.registerScreen(QStringLiteral("ReceptionistSettingsScreen"), {module, QStringLiteral("SecretaryScreen")});
    screens.registerScreen(QStringLiteral("GroupCallBar"), {module, QStringLiteral("GroupCallBar")});
    // The settings' voice sample speaks through the receptionist's speech synthesis.
    account::installSpeechSampler([](Ref&) { return std::make_shared<SecretarySpeechSampler>(appMessenger()); });
    chats::installCallControllerAvailability([](Ref& ref) { return ref.watch(callControllerProvider) != nullptr; });
    // The wake word stays off while a call rings or runs.
    assistant::installInCallSource([](Ref& ref) {
        const CallState state = ref.watch(callStateProvider);
        // Ended counts as free, so the flag clears without waiting for the state to return to
        // idle.
        return state != CallState::idle && state != CallState::ended;
    });
}

}  // namespace orvel::calls
