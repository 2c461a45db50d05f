#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

#include "assistant/voice/VoiceState.h"

namespace orvel {
class ProviderContainer;
}

namespace orvel::assistant {

// Opens the assistant chat for typing; a chat already on top is not pushed again.
void openAssistantChat(ProviderContainer& container);
// Opens the assistant chat with a request to send.
void openAssistantWithPrompt(ProviderContainer& container, const QString& text);

// The entry of screens, the global hotkey and launch requests. With a prompt the voice controller
// handles it without listening; without one it listens where recognition is possible and otherwise
// opens the assistant chat for typing.
QCoro::Task<> askAssistant(ProviderContainer& container, std::optional<QString> prompt = std::nullopt,
                           VoiceEntrySource source = VoiceEntrySource::button);

}  // namespace orvel::assistant
