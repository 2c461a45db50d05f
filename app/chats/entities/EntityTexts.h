#pragma once

#include "core/text/TextTypes.h"

// Visible texts of the entity actions and their sheet.
namespace orvel::chats::entity_texts {

inline constexpr TextPair call{u"Позвонить", u"Call"};
inline constexpr TextPair sendEmail{u"Написать письмо", u"Send email"};
inline constexpr TextPair openInMaps{u"Открыть на карте", u"Open in Maps"};
inline constexpr TextPair addToCalendar{u"В календарь", u"Add to calendar"};
inline constexpr TextPair copy{u"Копировать", u"Copy"};
// The sheet of a look-alike link under a fraud warning; the link follows the title.
inline constexpr TextPair riskyLinkTitle{u"Ссылка подделывает официальный сайт: ",
                                         u"This link imitates an official site: "};
inline constexpr TextPair openAnyway{u"Всё равно открыть", u"Open anyway"};

// What a copy puts on the clipboard, named in its notice.
inline constexpr TextPair linkLabel{u"Ссылка", u"Link"};
inline constexpr TextPair numberLabel{u"Номер", u"Number"};
inline constexpr TextPair addressLabel{u"Адрес", u"Address"};
inline constexpr TextPair dateLabel{u"Дата", u"Date"};

inline constexpr TextPair eventFileName{u"Событие.ics", u"Event.ics"};
inline constexpr TextPair noCalendarApp{u"Нет приложения календаря.", u"No calendar app found."};

}  // namespace orvel::chats::entity_texts
