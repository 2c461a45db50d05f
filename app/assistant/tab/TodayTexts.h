/*
 * Holds the Russian and English wording of the Today screen, Russian first in each pair.
 * greetingFor() picks among the four greetings; AssistantTabModel::texts() hands out the other
 * two.
 */
#pragma once

#include "core/text/TextTypes.h"

namespace orvel::assistant::texts {

inline constexpr TextPair goodMorning{u"Доброе утро", u"Good morning"};
inline constexpr TextPair goodAfternoon{u"Добрый день", u"Good afternoon"};
inline constexpr TextPair goodEvening{u"Добрый вечер", u"Good evening"};
inline constexpr TextPair goodNight{u"Доброй ночи", u"Good night"};
inline constexpr TextPair todayHeading{u"Сегодня", u"Today"};
inline constexpr TextPair tellMe{u"Скажите, что сделать", u"Tell me what to do"};

}  // namespace orvel::assistant::texts
