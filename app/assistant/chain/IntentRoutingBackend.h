#pragma once

#include <functional>

#include "assistant/chain/AssistantBackend.h"
#include "assistant/intents/IntentParser.h"

namespace orvel::assistant {

// Asks the on-device parser first: a complete intent of a local kind becomes a confirmation card
// without any network; everything else goes to the fallback with the text unchanged.
class IntentRoutingBackend final : public AssistantBackend {
public:
    IntentRoutingBackend(IntentParser parser, std::shared_ptr<AssistantBackend> fallback,
                         std::function<bool(const QString&)> isLocal = isLocalIntent);

protected:
    QCoro::Task<AssistantReply> answer(QString text, ReplyProgress progress) override;

private:
    IntentParser parser_;
    std::shared_ptr<AssistantBackend> fallback_;
    std::function<bool(const QString&)> isLocal_;
};

}  // namespace orvel::assistant
