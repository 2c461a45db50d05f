#pragma once

#include <optional>

#include "assistant/chain/AssistantBackend.h"
#include "assistant/memory/AssistantMemory.h"

namespace orvel::assistant {

// The outermost answerer. Requests to remember, correct, list and forget are answered here from the
// memory store with a short text; facts noticed inside ordinary requests are stored silently before
// the request goes on to the inner answerer unchanged. It keeps the last request it handed on
// (trimmed), which a short correction refers to. Without a store every request goes on unchanged;
// a store that cannot be read answers commands with its own line and never fails other requests.
class MemoryCommandBackend final : public AssistantBackend {
public:
    MemoryCommandBackend(std::shared_ptr<AssistantBackend> inner, std::shared_ptr<AssistantMemory> memory);

    const std::optional<QString>& lastRequest() const { return lastRequest_; }

protected:
    QCoro::Task<AssistantReply> answer(QString text, ReplyProgress progress) override;

private:
    QCoro::Task<AssistantReply> handOn(QString text, ReplyProgress progress);

    std::shared_ptr<AssistantBackend> inner_;
    std::shared_ptr<AssistantMemory> memory_;
    std::optional<QString> lastRequest_;
};

}  // namespace orvel::assistant
