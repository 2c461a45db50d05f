#include "chats/conversation/ChatFileSender.h"

#include "chats/conversation/LocalFileSender.h"
#include "chats/repository/ChatRepositoryProviders.h"

namespace orvel {

const Provider<std::shared_ptr<ChatFileSender>> chatFileSenderProvider(
    "chatFileSenderProvider", [](Ref& ref) -> std::shared_ptr<ChatFileSender> {
        ProviderContainer* container = &ref.container();
        return std::make_shared<LocalFileSender>([container] { return container->readFuture(chatRepositoryProvider); });
    });

}  // namespace orvel
