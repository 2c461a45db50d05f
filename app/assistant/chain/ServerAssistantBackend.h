#pragma once

#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "assistant/chain/AssistantBackend.h"
#include "data/net/ApiEventStream.h"

namespace orvel::assistant {

// The answerer that streams replies from the assistant service. It sends the recent conversation
// (at most `historyLimit` messages, the request last), the remembered facts and the app language.
class ServerAssistantBackend final : public AssistantBackend {
public:
    using StreamCall =
        std::function<QCoro::Task<std::unique_ptr<data::ApiEventStream>>(QString path, nlohmann::ordered_json body)>;
    using SnapshotCall = std::function<QStringList(const QString& query, int charBudget, int itemBudget)>;

    static constexpr qsizetype kMaxMessageChars = 8000;
    static constexpr qsizetype kMaxReplyChars = 64000;

    ServerAssistantBackend(StreamCall stream, SnapshotCall snapshot, int historyLimit = 20);

    struct Message {
        QString role;  // "user" or "assistant"
        QString text;
        friend bool operator==(const Message&, const Message&) = default;
    };
    const QList<Message>& history() const { return history_; }

protected:
    // Fails with the stream's ApiException; a request that fails leaves the history unchanged. Each
    // delta reports the reply so far to `progress`.
    QCoro::Task<AssistantReply> answer(QString text, ReplyProgress progress) override;

private:
    StreamCall stream_;
    SnapshotCall snapshot_;
    int historyLimit_;
    QList<Message> history_;
};

// The body of one assist request, keys in order: task, messages, memory (only when not empty), context.
nlohmann::ordered_json assistRequestBody(const QList<ServerAssistantBackend::Message>& messages,
                                         const QStringList& memory, const QString& languageCode);

}  // namespace orvel::assistant
