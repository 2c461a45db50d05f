/*
 * Holds the wording of the cards that are built on the device, as pairs of a Russian and an
 * English text. The card builders pass a pair to uiText to get the string to show and join times,
 * numbers and names to it by plain concatenation, so the spacing inside a pair counts: callPrefix
 * ends in a space to give "Call 112".
 */
#pragma once

#include "core/text/TextTypes.h"

namespace orvel::assistant::texts {

// Intent cards.
inline constexpr TextPair bookingTitle{u"Столик", u"Table"};
inline constexpr TextPair bookingButton{u"Забронировать", u"Book"};
inline constexpr TextPair cancelTitle{u"Отмена брони", u"Cancel booking"};
inline constexpr TextPair cancelButton{u"Отменить бронь", u"Cancel booking"};
inline constexpr TextPair rescheduleTitle{u"Перенос брони", u"Reschedule booking"};
inline constexpr TextPair rescheduleButton{u"Перенести", u"Reschedule"};
inline constexpr TextPair reminderTitle{u"Напоминание", u"Reminder"};
inline constexpr TextPair reminderButton{u"Напомнить", u"Remind me"};
inline constexpr TextPair messageTitle{u"Сообщение", u"Message"};
inline constexpr TextPair messageButton{u"Отправить", u"Send"};
inline constexpr TextPair requestTitle{u"Заявка", u"Request"};
inline constexpr TextPair requestButton{u"Отправить", u"Send"};
inline constexpr TextPair guests{u"Гостей", u"Guests"};
inline constexpr TextPair bookingBody{u"Ресторан подтвердит бронь, ответ придёт сюда.",
                                      u"The restaurant will confirm the booking; the reply will appear here."};

// Date words.
inline constexpr TextPair today{u"Сегодня", u"Today"};
inline constexpr TextPair tomorrow{u"Завтра", u"Tomorrow"};
// The label dateWord falls back to for a date it cannot read, such as "weekday:xyz".
inline constexpr TextPair someDate{u"Дата", u"Date"};
// Monday first: dateWord picks an entry by the position of its key in its own list "mon" to "sun",
// so "weekday:wed" is index 2, "On Wednesday". Both lists must keep the same order.
inline constexpr TextPair weekdays[7] = {
    {u"В понедельник", u"On Monday"}, {u"Во вторник", u"On Tuesday"}, {u"В среду", u"On Wednesday"},
    {u"В четверг", u"On Thursday"},   {u"В пятницу", u"On Friday"},   {u"В субботу", u"On Saturday"},
    {u"В воскресенье", u"On Sunday"},
};

// Emergency card.
inline constexpr TextPair callPrefix{u"Позвоните ", u"Call "};
inline constexpr TextPair ambulance{u"Скорая", u"Ambulance"};
inline constexpr TextPair emergencyServices{u"Экстренная служба", u"Emergency services"};

}  // namespace orvel::assistant::texts
