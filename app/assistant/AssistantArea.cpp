#include "assistant/AssistantArea.h"

#include "assistant/organiser/OrganiserScreens.h"

namespace orvel::assistant {

void installAssistantArea(AreaInstall&) { organiser::registerOrganiserScreens(); }

}  // namespace orvel::assistant
