#pragma once

#include <QString>

namespace orvel::chats {

// Longest message text or caption, in UTF-16 code units after trimming.
inline constexpr qsizetype kMaxMessageLength = 4096;

// The trimmed text; ChatArgumentError "Пустое сообщение" when nothing is left, "Слишком длинное
// сообщение" above 4096 units.
QString validateMessageText(const QString& text);
// The trimmed caption (may be empty); ChatArgumentError "Слишком длинная подпись" above 4096 units.
QString checkCaption(const QString& caption);

}  // namespace orvel::chats
