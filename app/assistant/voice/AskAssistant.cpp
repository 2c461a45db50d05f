/*
 * Decides how a request to the assistant begins: in the chat for typing, or through the voice
 * controller. A prompt goes straight to the controller. Without one, the speech engine is asked
 * what it can do, permission is requested if missing, and then either listening starts or the chat
 * is pushed.
 */
#include "assistant/voice/AskAssistant.h"

#include "account/settings/AssistantSwitches.h"
#include "assistant/chat/PendingAssistantPrompt.h"
#include "assistant/voice/VoiceProviders.h"
#include "core/navigation/Navigator.h"
#include "core/navigation/RouteArgs.h"

namespace orvel::assistant {

namespace {

void pushAssistantChat(const std::shared_ptr<Navigator>& navigator) {
    if (!navigator) return;
    const QString route = chatRoutePath(QString::fromLatin1(kAssistantChatId));
    // Comparing with the current location keeps a second copy of the chat off the stack.
    if (navigator->currentLocation() != route) navigator->pushLocation(route);
}

}  // namespace

void openAssistantChat(ProviderContainer& container) { openAssistantTab(container); }

void openAssistantWithPrompt(ProviderContainer& container, const QString& prompt) {
    openAssistantTab(container, prompt);
}

QCoro::Task<> askAssistant(ProviderContainer& container, std::optional<QString> prompt, VoiceEntrySource source) {
    // Everything the request needs is taken now: the container may be gone once a call returns.
    const std::shared_ptr<VoiceController> controller = container.read(voiceControllerProvider);
    const std::shared_ptr<Navigator> navigator = container.read(navigatorProvider);
    if (!controller) {
        openAssistantTab(container, prompt.value_or(QString()));
        co_return;
    }
    if (prompt) {
        co_await controller->startVoiceRequest(source, std::move(prompt));
        co_return;
    }
    const bool cloudFallback = container.read(account::assistantSwitchesProvider).cloudFallback;
    const std::shared_ptr<SpeechEngine> speech = controller->speech();
    SpeechCapabilities capabilities = co_await speech->querySpeechCapabilities();
    if (!capabilities.permission) {
        const bool granted = co_await speech->requestSpeechPermission();
        // The first answer dates from before the grant, so it is asked for again. A refusal does
        // not end the request here; that takes the lack of both kinds of recognition.
        if (granted) capabilities = co_await speech->querySpeechCapabilities();
    }
    if (!capabilities.onDevice && !capabilities.network) {
        pushAssistantChat(navigator);
        co_return;
    }
    // On-device recognition wins whenever it exists. With the network alone, cloudFallback
    // decides: true gives onDeviceOnly false, while false gives true and so keeps speech off the
    // network.
    controller->setOnDeviceOnly(capabilities.onDevice ? true : !cloudFallback);
    co_await controller->startVoiceRequest(source);
}

}  // namespace orvel::assistant
