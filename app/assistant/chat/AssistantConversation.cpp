/*
 * Adds a line first and signals afterwards, so a slot that reads lines() during changed() already
 * finds the new one.
 */
#include "assistant/chat/AssistantConversation.h"

namespace orvel::assistant {

void AssistantConversation::append(AssistantMessage line) {
    lines_.push_back(std::move(line));
    emit changed();
}

const Provider<std::shared_ptr<AssistantConversation>> assistantConversationProvider(
    QStringLiteral("assistantConversationProvider"), [](Ref&) { return std::make_shared<AssistantConversation>(); });

}  // namespace orvel::assistant
