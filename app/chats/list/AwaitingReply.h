#pragma once

#include <QString>
#include <vector>

#include "data/store/ScreenRecords.h"

namespace orvel::chats {

// The name and id an avatar of a chat is drawn from: with a peer, the title up to its first comma
// (trimmed) and the peer id; otherwise the whole title and the chat id.
struct ChatAvatarSource {
    QString name;
    QString id;
    friend bool operator==(const ChatAvatarSource&, const ChatAvatarSource&) = default;
};
ChatAvatarSource chatAvatarSource(const data::ChatSummary& chat);

// One chat's part of the awaiting-reply summary: the title's first word, " — ", and the hint without
// its leading "Ждёт ответа:" (and the blanks after it), its first character lower-cased.
QString awaitingSummaryEntry(const data::ChatSummary& chat);
// The entries of all awaiting chats, joined with ", ".
QString awaitingSummary(const std::vector<const data::ChatSummary*>& chats);

}  // namespace orvel::chats
