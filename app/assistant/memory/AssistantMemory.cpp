#include "assistant/memory/AssistantMemory.h"

namespace orvel::assistant {

const Provider<std::shared_ptr<AssistantMemory>> assistantMemoryProvider(QStringLiteral("assistantMemoryProvider"),
                                                                         [](Ref&) {
                                                                             return std::shared_ptr<AssistantMemory>();
                                                                         });

}  // namespace orvel::assistant
