/*
 * Holds the wording of the booking flow and the bookings screen as pairs, Russian first and
 * English second. The pairs are compile-time constants, so static tables such as the one in
 * bookingErrorText can copy them without depending on initialization order. That function and the
 * status titles pick a pair and pass it to uiText, which gives the text in the current language. A
 * changed meaning therefore has to be made in both halves of a pair.
 */
#pragma once

#include "core/text/TextTypes.h"

// Visible texts of the booking flow and the bookings screen.
namespace orvel::booking_texts {

// Names all three details because bookingRequestFromIntent returns none without telling which of
// them was missing or out of range.
inline constexpr TextPair missingDetails{
    u"Не хватает ресторана, времени или числа гостей — уточните у помощника.",
    u"I need the restaurant, time or number of guests — ask the assistant to fill in the details."};
// The sentence is split where the venue name goes: the opening quote ends this half and the
// closing quote begins the next, so the halves must be edited together. With the name "X" the
// English reads: There's no restaurant “X” in Orvel.
inline constexpr TextPair noVenueBefore{u"Ресторана «", u"There's no restaurant “"};
inline constexpr TextPair noVenueAfter{u"» нет в Orvel.", u"” in Orvel."};
inline constexpr TextPair cancelled{u"Отменено.", u"Cancelled."};
// Split around the venue name in the same way, with the quotes in the two halves.
inline constexpr TextPair sentBefore{u"Заявка отправлена в «", u"Request sent to “"};
inline constexpr TextPair sentAfter{u"». Ответ ресторана придёт сюда.", u"”. The restaurant's reply will appear here."};
inline constexpr TextPair duplicateQuestion{u"У вас уже есть бронь здесь в этот день. Отправить ещё одну?",
                                            u"You already have a booking here on this day. Send another one?"};
inline constexpr TextPair shallIBook{u"Бронирую?", u"Shall I book it?"};
inline constexpr TextPair whichVenue{u"Какой ресторан?", u"Which restaurant?"};
inline constexpr TextPair name{u"Имя", u"Name"};
inline constexpr TextPair phone{u"Телефон", u"Phone"};
// Describes what createBooking sends to the service: the name and phone inside that one booking,
// together with the consent flag. Keep the wording in step with that body.
inline constexpr TextPair shareNote{
    u"Передам ресторану имя и телефон — только для этой брони.",
    u"I'll share your name and phone number with the restaurant — only for this booking."};
inline constexpr TextPair no{u"Нет", u"No"};
inline constexpr TextPair book{u"Забронировать", u"Book"};
inline constexpr TextPair unnamed{u"Вы", u"You"};

// From here to venueNotFound, each text answers one service error code in bookingErrorText.
inline constexpr TextPair venueDisabled{u"Этот ресторан пока не принимает брони через Orvel.",
                                        u"This restaurant doesn't take bookings through Orvel yet."};
inline constexpr TextPair timePast{u"Это время уже прошло. Выберите другое.",
                                   u"That time has already passed. Please choose another."};
inline constexpr TextPair callManager{u"Для такой компании ресторан просит позвонить администратору.",
                                      u"For a party this size, the restaurant asks you to call the manager."};
inline constexpr TextPair rateLimited{u"Слишком много заявок за час. Попробуйте позже.",
                                      u"Too many requests in an hour. Please try again later."};
// A statement for the service's refusal; duplicateQuestion opens with the same words but asks
// whether to go on.
inline constexpr TextPair duplicateDay{u"У вас уже есть бронь здесь в этот день.",
                                       u"You already have a booking here on this day."};
// Gives no number of days, so the text holds whatever limit the service applies.
inline constexpr TextPair tooFar{
    u"Так далеко вперёд ресторан не бронирует. Выберите дату ближе.",
    u"The restaurant doesn't take bookings that far ahead. Please choose an earlier date."};
inline constexpr TextPair badContact{u"Проверьте имя и номер телефона.", u"Check your name and phone number."};
inline constexpr TextPair venueNotFound{u"Ресторана нет в Orvel.", u"This restaurant isn't on Orvel."};
// Also the fallback for any error code without a text of its own, so it must stay general.
inline constexpr TextPair sendFailed{u"Не получилось отправить заявку. Попробуйте позже.",
                                     u"Couldn't send the request. Please try again later."};

// The bookings screen.
inline constexpr TextPair title{u"Записи и брони", u"Bookings & appointments"};
inline constexpr TextPair profile{u"Профиль", u"Profile"};
inline constexpr TextPair intro{
    u"Бронирует Orvel: скажите «столик в «Ракушке» на семь, нас четверо» — остальное он сделает сам.",
    u"Orvel makes bookings: say “a table at Rakushka for seven, four of us” — it'll handle the rest."};
inline constexpr TextPair empty{u"Броней пока нет. Скажите Орвел: «Забронируй столик на завтра на 19:00».",
                                u"No bookings yet. Tell Orvel: \"Book a table for tomorrow at 7 pm\"."};
// The hour is written into both languages, so a different reminder time means editing both.
inline constexpr TextPair calendar{u"В календаре. Напомню за час.",
                                   u"In your calendar. I'll remind you an hour before."};
inline constexpr TextPair directions{u"Маршрут", u"Directions"};
inline constexpr TextPair reschedule{u"Перенести", u"Reschedule"};
inline constexpr TextPair rescheduling{u"Перенос", u"Rescheduling"};
inline constexpr TextPair cancel{u"Отменить", u"Cancel"};
inline constexpr TextPair cancellation{u"Отмена", u"Cancellation"};
// Also shown for "alt_proposed", where the booking is not yet settled either.
inline constexpr TextPair statusRequested{u"Заявка отправлена", u"Request sent"};
inline constexpr TextPair statusConfirmed{u"Бронь подтверждена", u"Booking confirmed"};
// Also shown for "no_answer", so a restaurant that never replied reads as a refusal.
inline constexpr TextPair statusDeclined{u"Ресторан отказал", u"Declined by the restaurant"};
// Covers cancelling by either side, so it does not say who cancelled.
inline constexpr TextPair statusCancelled{u"Отменена", u"Cancelled"};
inline constexpr TextPair statusOther{u"Бронь", u"Booking"};

}  // namespace orvel::booking_texts
