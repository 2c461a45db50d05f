#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "data/cards/AssistantCard.h"

namespace orvel::assistant {

// One answer of the assistant: a text (empty for a card built on the device) and an optional card.
struct AssistantReply {
    QString text;
    std::optional<data::AssistantCard> card;
    friend bool operator==(const AssistantReply&, const AssistantReply&) = default;
};

// Called with the reply text so far while a streamed reply arrives.
using ReplyProgress = std::function<void(const QString& textSoFar)>;

// An answerer of the chain. Answerers are held by shared pointers; a request keeps its answerer
// alive until it has been answered, also when the chain is rebuilt meanwhile.
class AssistantBackend : public std::enable_shared_from_this<AssistantBackend> {
public:
    virtual ~AssistantBackend() = default;
    QCoro::Task<AssistantReply> ask(QString text, ReplyProgress progress = {}) {
        return answer(std::move(text), std::move(progress));
    }

protected:
    virtual QCoro::Task<AssistantReply> answer(QString text, ReplyProgress progress) = 0;
};

}  // namespace orvel::assistant
