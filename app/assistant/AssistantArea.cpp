#include "assistant/AssistantArea.h"

#include "assistant/organiser/OrganiserScreens.h"

namespace orvel::assistant {

void installAssistantArea() { organiser::registerOrganiserScreens(); }

}  // namespace orvel::assistant
