/*
 * Registers the assistant's screens by name with the screen registry at once, and leaves the work
 * that needs a provider container to a callback queued on the install.
 */
#include "assistant/AssistantArea.h"

#include "assistant/chat/PendingAssistantPrompt.h"
#include "assistant/organiser/OrganiserScreens.h"
#include "assistant/voice/AskAssistant.h"
#include "assistant/voice/VoiceProviders.h"
#include "core/hooks/ShellHooks.h"
#include "core/screens/ScreenRegistry.h"

namespace orvel::assistant {

namespace {

void plugVoiceEntry(ProviderContainer& container) {
    // Assigning replaces whatever callback the hook held before. The lambda keeps a bare pointer
    // to the container, so the container must outlive the hook's use.
    container.read(shellHooksProvider)->visibilityChanged = [scope = &container](AppVisibility visibility) {
        scope->notifier(appVisibilityProvider).set(visibility);
    };
}

}  // namespace

void installAssistantArea(AreaInstall& install) {
    organiser::registerOrganiserScreens();
    const QString module = QStringLiteral("Orvel.Assistant");
    ScreenRegistry::instance().registerScreen(QStringLiteral("AssistantChatScreen"),
                                              {module, QStringLiteral("AssistantChatScreen")});
    // The registered name and the QML type differ here: callers ask for VoiceEntryStrip and get
    // VoiceEntryOverlay.
    ScreenRegistry::instance().registerScreen(QStringLiteral("VoiceEntryStrip"),
                                              {module, QStringLiteral("VoiceEntryOverlay")});
    ScreenRegistry::instance().registerScreen(QStringLiteral("AssistantTab"), {module, QStringLiteral("AssistantTab")});
    ScreenRegistry::instance().registerScreen(QStringLiteral("MemoryScreen"), {module, QStringLiteral("MemoryScreen")});
    // The settings screen's row, shown through its slot.
    ScreenRegistry::instance().registerScreen(QStringLiteral("MemorySettingsRow"),
                                              {module, QStringLiteral("MemorySettingsRow")});
    // Deferred because the hooks live in the container, which this function is not given.
    install.withContainer.push_back([](ProviderContainer& container) {
        plugAssistantHooks(container);
        plugVoiceEntry(container);
    });
}

}  // namespace orvel::assistant
