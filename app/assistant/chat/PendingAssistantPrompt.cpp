/*
 * Carries a request to the assistant chat through one shared pending slot, and installs the shell
 * hooks that ask the assistant. openAssistantTab fills the slot before it navigates, and take
 * empties it for whoever sends the text.
 */
#include "assistant/chat/PendingAssistantPrompt.h"

#include "assistant/voice/AskAssistant.h"
#include "core/async/Spawn.h"
#include "core/hooks/ShellHooks.h"
#include "core/navigation/Navigator.h"
#include "core/navigation/RouteArgs.h"

namespace orvel::assistant {

PendingAssistantPrompt::Value PendingAssistantPrompt::push(const QString& text) {
    // A prompt not yet taken is overwritten, so just the latest survives. Pushing "a" twice from
    // the start gives (1, "a") and then (2, "a").
    value_ = std::make_pair(++pushes_, text);
    emit changed();
    return value_;
}

std::optional<QString> PendingAssistantPrompt::take() {
    if (!value_) return std::nullopt;
    QString text = std::move(value_->second);
    // The sequence counter is left alone, so numbers are not reused after a take, and no signal is
    // emitted.
    value_.reset();
    return text;
}

const Provider<std::shared_ptr<PendingAssistantPrompt>> pendingPromptProvider(
    QStringLiteral("pendingPromptProvider"), [](Ref&) { return std::make_shared<PendingAssistantPrompt>(); });

void openAssistantTab(ProviderContainer& container, const QString& text) {
    if (!text.isEmpty()) container.read(pendingPromptProvider)->push(text);
    const std::shared_ptr<Navigator> navigator = container.read(navigatorProvider);
    // Without a navigator the prompt pushed above stays pending.
    if (!navigator) return;
    const QString route = chatRoutePath(QString::fromLatin1(kAssistantChatId));
    if (navigator->currentLocation() != route) navigator->pushLocation(route);
}

// The hooks keep the container's address, so the container must outlive them.
void plugAssistantHooks(ProviderContainer& container) {
    // The hotkey asks by voice where speech is possible, and opens the chat for typing otherwise.
    container.read(shellHooksProvider)->askAssistantFromHotkey = [scope = &container]() {
        spawn(askAssistant(*scope, std::nullopt, VoiceEntrySource::hotkey), QStringLiteral("voice.hotkey"));
    };
    // The chats' "ask the assistant" actions come from a button.
    container.read(shellHooksProvider)->askAssistantFromScreen = [scope = &container]() {
        spawn(askAssistant(*scope, std::nullopt, VoiceEntrySource::button), QStringLiteral("voice.button"));
    };
}

}  // namespace orvel::assistant
