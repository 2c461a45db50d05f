/*
 * Holds the fixed words and units that the formatters join to numbers and dates. The units begin
 * with a space and todayPrefix ends with one, so callers add no separator.
 */
#pragma once

#include "core/text/TextTypes.h"

namespace orvel::texts {

inline constexpr TextPair justNow{u"сейчас", u"just now"};
inline constexpr TextPair todayPrefix{u"сегодня, ", u"today, "};
inline constexpr TextPair yesterdayInList{u"вчера", u"yesterday"};
inline constexpr TextPair todayHeader{u"Сегодня", u"Today"};
inline constexpr TextPair yesterdayHeader{u"Вчера", u"Yesterday"};
inline constexpr TextPair bytesUnit{u" Б", u" B"};
inline constexpr TextPair kilobytesUnit{u" КБ", u" KB"};
inline constexpr TextPair megabytesUnit{u" МБ", u" MB"};

}  // namespace orvel::texts
