/*
 * Fixed interface strings for the assistant chat, held as compile-time pairs with the Russian text
 * first and the English second. Both halves are plain UTF-16 literals, so swapping them would
 * still compile and would show each text in the wrong language.
 */
#pragma once

#include "core/text/TextTypes.h"

namespace orvel::assistant::texts {

inline constexpr TextPair assistantTitle{u"Orvel", u"Orvel"};
inline constexpr TextPair assistantSubtitle{u"помощник", u"assistant"};
inline constexpr TextPair askHint{u"Что сделать?", u"What should I do?"};
inline constexpr TextPair thinkingLine{u"Orvel думает…", u"Orvel is thinking…"};
inline constexpr TextPair emptyConversation{
    u"Скажите или напишите, что сделать: забронировать столик, напомнить, узнать погоду.",
    u"Say or type what to do: book a table, set a reminder, check the weather."};
inline constexpr TextPair replyFailed{u"Не получилось ответить. Попробуйте ещё раз.",
                                      u"Couldn't reply. Please try again."};
inline constexpr TextPair confirmNo{u"Нет", u"No"};
inline constexpr TextPair confirmYes{u"Да", u"Yes"};

}  // namespace orvel::assistant::texts
