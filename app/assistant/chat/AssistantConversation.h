#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "core/providers/Providers.h"
#include "data/cards/AssistantCard.h"

namespace orvel::assistant {

// One line of the assistant conversation: a request, a reply (text or card) or a short notice.
struct AssistantMessage {
    bool isNotice = false;
    QString text;
    QDateTime time;
    std::optional<data::AssistantCard> card;
    bool fromUser = false;
};

// The conversation of this run of the application. It belongs to the provider container, so replies
// and notices that arrive after the screen closed are kept and shown when it opens again.
class AssistantConversation : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::vector<AssistantMessage>& lines() const { return lines_; }
    void append(AssistantMessage line);

signals:
    void changed();

private:
    std::vector<AssistantMessage> lines_;
};

extern const Provider<std::shared_ptr<AssistantConversation>> assistantConversationProvider;

}  // namespace orvel::assistant
