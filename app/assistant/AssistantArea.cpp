#include "assistant/AssistantArea.h"

#include "assistant/organiser/OrganiserScreens.h"
#include "assistant/voice/AskAssistant.h"
#include "assistant/voice/VoiceProviders.h"
#include "core/async/Spawn.h"
#include "core/hooks/ShellHooks.h"
#include "core/screens/ScreenRegistry.h"

namespace orvel::assistant {

namespace {

void plugVoiceEntry(ProviderContainer& container) {
    const std::shared_ptr<ShellHooks> hooks = container.read(shellHooksProvider);
    hooks->askAssistantFromHotkey = [scope = &container]() {
        spawn(askAssistant(*scope, std::nullopt, VoiceEntrySource::hotkey), QStringLiteral("voice.hotkey"));
    };
    hooks->visibilityChanged = [scope = &container](AppVisibility visibility) {
        scope->notifier(appVisibilityProvider).set(visibility);
    };
}

}  // namespace

void installAssistantArea(AreaInstall& install) {
    organiser::registerOrganiserScreens();
    ScreenRegistry::instance().registerScreen(QStringLiteral("VoiceEntryStrip"),
                                              {QStringLiteral("Orvel.Assistant"), QStringLiteral("VoiceEntryOverlay")});
    install.withContainer.push_back(plugVoiceEntry);
}

}  // namespace orvel::assistant
