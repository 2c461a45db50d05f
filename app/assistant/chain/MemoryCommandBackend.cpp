#include "assistant/chain/MemoryCommandBackend.h"

namespace orvel::assistant {

MemoryCommandBackend::MemoryCommandBackend(std::shared_ptr<AssistantBackend> inner,
                                           std::shared_ptr<AssistantMemory> memory)
    : inner_(std::move(inner)), memory_(std::move(memory)) {}

QCoro::Task<AssistantReply> MemoryCommandBackend::answer(QString text, ReplyProgress progress) {
    const std::shared_ptr<AssistantBackend> self = shared_from_this();
    lastRequest_ = text.trimmed();
    const std::shared_ptr<AssistantBackend> inner = inner_;
    co_return co_await inner->ask(std::move(text), std::move(progress));
}

}  // namespace orvel::assistant
