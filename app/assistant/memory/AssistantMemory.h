#pragma once

#include <QStringList>
#include <memory>

#include "core/providers/Providers.h"

namespace orvel::assistant {

// The user's remembered facts as the answerer chain reads them.
class AssistantMemory {
public:
    virtual ~AssistantMemory() = default;
    // The facts most relevant to `query`, at most `itemBudget` of them and `charBudget` characters in
    // all; what is loaded at the moment of the call.
    virtual QStringList memorySnapshot(const QString& query, int charBudget = 1800, int itemBudget = 12) const = 0;
};

// The memory store of the signed-in user; none until the store exists, and then nothing is sent.
extern const Provider<std::shared_ptr<AssistantMemory>> assistantMemoryProvider;

}  // namespace orvel::assistant
