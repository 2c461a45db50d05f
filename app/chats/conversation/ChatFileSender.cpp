/*
 * Holds one replaceable factory in a function-local static and lets the provider call it with its
 * own ref. Installing another factory overwrites the previous one. While none is installed the
 * provider yields null, so whoever reads it must check the sender before using it.
 */
#include "chats/conversation/ChatFileSender.h"

namespace orvel::chats {

namespace {

ChatFileSenderFactory& installedSender() {
    static ChatFileSenderFactory factory;
    return factory;
}

}  // namespace

void installChatFileSender(ChatFileSenderFactory factory) { installedSender() = std::move(factory); }

const Provider<std::shared_ptr<ChatFileSender>> chatFileSenderProvider("chatFileSenderProvider",
                                                                       [](Ref& ref) -> std::shared_ptr<ChatFileSender> {
                                                                           const ChatFileSenderFactory& factory =
                                                                               installedSender();
                                                                           return factory ? factory(ref) : nullptr;
                                                                       });

}  // namespace orvel::chats
