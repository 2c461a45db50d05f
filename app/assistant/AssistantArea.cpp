#include "assistant/AssistantArea.h"

#include "assistant/chat/PendingAssistantPrompt.h"
#include "assistant/organiser/OrganiserScreens.h"
#include "core/screens/ScreenRegistry.h"

namespace orvel::assistant {

void installAssistantArea(AreaInstall& install) {
    organiser::registerOrganiserScreens();
    const QString module = QStringLiteral("Orvel.Assistant");
    ScreenRegistry::instance().registerScreen(QStringLiteral("AssistantChatScreen"),
                                              {module, QStringLiteral("AssistantChatScreen")});
    install.withContainer.push_back([](ProviderContainer& container) { plugAssistantHooks(container); });
}

}  // namespace orvel::assistant
