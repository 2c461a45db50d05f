/*
 * Holds the visible texts of the chats as compile-time constants, with Russian first and English
 * second in each pair. Callers pass a pair to uiText() to get the text to show. Some entries are
 * fragments to be joined with a name or a number, so the spaces at their ends are part of the
 * text. The error texts in the second namespace are plain strings without a translation.
 */
#pragma once

#include "core/text/TextTypes.h"

// Visible texts of the chats core.
namespace orvel::chats::chat_texts {

inline constexpr TextPair photo{u"Фото", u"Photo"};
inline constexpr TextPair video{u"Видео", u"Video"};
inline constexpr TextPair voice{u"Голосовое", u"Voice message"};
inline constexpr TextPair filePrefix{u"Файл: ", u"File: "};
// Contains the number itself, so it fits a count of exactly one.
inline constexpr TextPair oneView{u"1 просмотр", u"1 view"};
// Starts with a space, so 12 followed by it reads "12 s".
inline constexpr TextPair secondsSuffix{u" с", u" s"};
inline constexpr TextPair you{u"Вы", u"You"};
inline constexpr TextPair newContact{u"Новый собеседник", u"New contact"};
inline constexpr TextPair bookings{u"Брони", u"Bookings"};
inline constexpr TextPair assistantPlaceholder{u"Спросите или попросите — сделаю",
                                               u"Ask or tell me what to do — I'll handle it"};

// confirmBlockDialog() appends the name and a question mark: "Block " with "Sam" becomes "Block
// Sam?".
inline constexpr TextPair blockTitleNamed{u"Заблокировать ", u"Block "};
// Used when the name is empty; it has its own question mark because nothing is appended.
inline constexpr TextPair blockTitleAnonymous{u"Заблокировать собеседника?", u"Block this person?"};
inline constexpr TextPair blockText{
    u"Его сообщения и звонки к вам не дойдут. Он об этом не узнает. Разблокировать можно в этом чате.",
    u"Their messages and calls won't reach you, and they won't be told. You can unblock them in this chat."};
inline constexpr TextPair cancel{u"Отмена", u"Cancel"};
inline constexpr TextPair block{u"Заблокировать", u"Block"};
// The notice after a successful block, hence the full stop that the button label above does not
// have.
inline constexpr TextPair blocked{u"Заблокирован.", u"Blocked."};
inline constexpr TextPair blockFailed{u"Не получилось заблокировать — нет связи. Попробуйте ещё раз.",
                                      u"Couldn't block — no connection. Please try again."};
inline constexpr TextPair unblockFailed{u"Не получилось разблокировать — нет связи.",
                                        u"Couldn't unblock — no connection."};
inline constexpr TextPair blockedBar{u"Вы заблокировали этого собеседника.", u"You've blocked this person."};
inline constexpr TextPair unblock{u"Разблокировать", u"Unblock"};

}  // namespace orvel::chats::chat_texts

// The repository's validation and state errors carry Russian texts only.
namespace orvel::chats::chat_errors {

// Plain char16_t arrays rather than pairs, so they read the same in either interface language.
inline constexpr char16_t emptyMessage[] = u"Пустое сообщение";
inline constexpr char16_t messageTooLong[] = u"Слишком длинное сообщение";
inline constexpr char16_t captionTooLong[] = u"Слишком длинная подпись";
inline constexpr char16_t chatNotFound[] = u"Чат не найден";
inline constexpr char16_t contactNotFound[] = u"Контакт не найден";

}  // namespace orvel::chats::chat_errors
