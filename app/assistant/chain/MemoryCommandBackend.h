#pragma once

#include <optional>

#include "assistant/chain/AssistantBackend.h"
#include "assistant/memory/AssistantMemory.h"

namespace orvel::assistant {

// The outermost answerer: keeps the last request it handed on (trimmed) and passes requests to the
// inner answerer. Remember, correct, list and forget commands are answered here from the memory store
// once the store exists; without one every request goes on unchanged.
class MemoryCommandBackend final : public AssistantBackend {
public:
    MemoryCommandBackend(std::shared_ptr<AssistantBackend> inner, std::shared_ptr<AssistantMemory> memory);

    const std::optional<QString>& lastRequest() const { return lastRequest_; }

protected:
    QCoro::Task<AssistantReply> answer(QString text, ReplyProgress progress) override;

private:
    std::shared_ptr<AssistantBackend> inner_;
    std::shared_ptr<AssistantMemory> memory_;
    std::optional<QString> lastRequest_;
};

}  // namespace orvel::assistant
