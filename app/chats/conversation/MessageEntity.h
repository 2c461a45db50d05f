#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace orvel {

enum class MessageEntityKind { url, email, phone, date, address };

// A span of message text [start, end) in UTF-16 units with the target its action works on.
struct MessageEntity {
    MessageEntityKind kind = MessageEntityKind::url;
    int start = 0;
    int end = 0;
    QString text;
    QString target;
    friend bool operator==(const MessageEntity&, const MessageEntity&) = default;
};

// Finds the entities of a text, by start and not overlapping.
using MessageEntityDetector = std::function<std::vector<MessageEntity>(const QString& text)>;

// The detector the message text uses; finds nothing until one is installed at start-up.
const MessageEntityDetector& messageEntityDetector();
void installMessageEntityDetector(MessageEntityDetector detector);

QString messageEntityKindName(MessageEntityKind kind);

}  // namespace orvel
