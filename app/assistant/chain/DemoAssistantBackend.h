#pragma once

#include "assistant/chain/AssistantBackend.h"

namespace orvel::assistant {

// The answerer without a server: a sample booking, reminder or weather card by keyword, else help.
// Texts follow the app language at the moment of each reply.
class DemoAssistantBackend final : public AssistantBackend {
protected:
    QCoro::Task<AssistantReply> answer(QString text, ReplyProgress progress) override;
};

// The demo reply for a request, as ask gives it.
AssistantReply demoAssistantReply(const QString& text);

}  // namespace orvel::assistant
