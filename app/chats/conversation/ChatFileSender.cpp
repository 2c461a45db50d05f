#include "chats/conversation/ChatFileSender.h"

namespace orvel {

const Provider<std::shared_ptr<ChatFileSender>> chatFileSenderProvider(
    "chatFileSenderProvider", [](Ref&) -> std::shared_ptr<ChatFileSender> { return nullptr; });

}  // namespace orvel
