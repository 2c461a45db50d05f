#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <vector>

namespace orvel::chats {

enum class MessageEntityKind { url, email, phone, date, address };

// A span of message text [start, end) in UTF-16 units: what it is, the target its action opens
// ("mailto:", "tel:", a web address or a map link) and, for dates, the local moment it names.
struct MessageEntity {
    MessageEntityKind kind = MessageEntityKind::url;
    int start = 0;
    int end = 0;
    QString text;
    std::optional<QUrl> uri;
    std::optional<QDateTime> date;
    friend bool operator==(const MessageEntity&, const MessageEntity&) = default;
};

// Finds the entities of a text, by start and not overlapping.
using MessageEntityDetector = std::function<std::vector<MessageEntity>(const QString& text)>;

// The detector the message text uses: detectTextEntities unless another one is installed;
// installing an empty one brings detectTextEntities back.
const MessageEntityDetector& messageEntityDetector();
void installMessageEntityDetector(MessageEntityDetector detector);

QString messageEntityKindName(MessageEntityKind kind);
std::optional<MessageEntityKind> messageEntityKindFromName(const QString& name);

// The entity as QML sees it: kind, start, end, text, uri (encoded text, empty for none) and date
// (absent for none); and back, none for a map without a known kind.
QVariantMap messageEntityToVariant(const MessageEntity& entity);
std::optional<MessageEntity> messageEntityFromVariant(const QVariantMap& map);

}  // namespace orvel::chats
