#pragma once

#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "data/store/ScreenRecords.h"

namespace orvel::chats {

// What the message list knows of a sender from the contacts.
struct SenderFacts {
    QString name;
    bool verified = false;
    friend bool operator==(const SenderFacts&, const SenderFacts&) = default;
};

// One chat's messages as the list sees them: oldest first, shared with the stream that delivered them.
// Rows are counted from the newest message (row 0) upwards.
class MessageRows {
public:
    struct Inputs {
        QString ownUserId;
        qint64 unreadAtOpen = 0;
        bool group = false;
        // The first contact of each id.
        QHash<QString, SenderFacts> contacts;
        // The user wrote before the oldest loaded message.
        bool ownBefore = false;
        friend bool operator==(const Inputs&, const Inputs&) = default;
    };

    // What one row shows besides the message itself.
    struct Row {
        int index = 0;  // position in the oldest-first list
        bool mine = false;
        bool newDay = false;
        bool firstOfRun = false;
        bool lastOfRun = false;
        bool unreadDivider = false;
        bool firstMessage = false;  // before the user's first own message in the chat
        std::optional<SenderFacts> sender;
        std::optional<QString> authorName;  // group chats, incoming messages only
    };

    MessageRows() = default;
    MessageRows(std::shared_ptr<const std::vector<data::ChatMessage>> messages, Inputs inputs);

    int count() const { return messages_ ? int(messages_->size()) : 0; }
    const data::ChatMessage& messageAtRow(int row) const { return (*messages_)[size_t(count() - row - 1)]; }
    Row row(int row) const;
    // The row above which "Непрочитанные" stands, or -1.
    int unreadRow() const { return unreadRow_; }
    const Inputs& inputs() const { return inputs_; }
    // Where the user's first own loaded message stands in the oldest-first list, or -1.
    qsizetype firstOwnIndex() const { return firstOwnIndex_; }
    const std::shared_ptr<const std::vector<data::ChatMessage>>& messages() const { return messages_; }

private:
    int findUnreadRow() const;

    std::shared_ptr<const std::vector<data::ChatMessage>> messages_;
    Inputs inputs_;
    qsizetype firstOwnIndex_ = -1;
    int unreadRow_ = -1;
};

// The contacts as sender facts, the first of each id kept.
template <class ContactList>
QHash<QString, SenderFacts> senderFactsOf(const ContactList& contacts) {
    QHash<QString, SenderFacts> out;
    for (const auto& c : contacts)
        if (!out.contains(c.id)) out.insert(c.id, SenderFacts{c.name, c.verified});
    return out;
}

}  // namespace orvel::chats
