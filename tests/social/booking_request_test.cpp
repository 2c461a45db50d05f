// Reading a booking intent: the time words, the guests, the contact rule, the wire time and the
// service's error texts.

#include <gtest/gtest.h>

#include <QTimeZone>

#include "core/text/AppStrings.h"
#include "social/bookings/BookingRequest.h"

namespace orvel::social {

using data::Json;

namespace {

// Monday 2025-03-03 18:00 in a zone of UTC+3.
QDateTime mondayEvening() { return QDateTime(QDate(2025, 3, 3), QTime(18, 0), QTimeZone(3 * 3600)); }

// Wraps the slots in the outer shape of a booking intent, so that the cases differ in their slots
// alone.
Json intentWith(Json slotMap) { return Json{{"intent", "booking.create"}, {"slots", std::move(slotMap)}}; }

// An empty want means the words must be refused. Each case carries its own now, since the words
// are read relative to it.
struct TimeCase {
    const char* date;  // null: absent
    const char* time;
    QDateTime now;
    std::optional<QDateTime> want;
};

TEST(BookingTime, DateWordsAndClockTimes) {
    const QTimeZone zone(3 * 3600);
    const QDateTime now = mondayEvening();
    // Late enough that "tomorrow" at 12:00 is only twelve and a half hours away: the word must
    // move the calendar date by one, not add a full day to the clock.
    const QDateTime lateEvening(QDate(2025, 3, 3), QTime(23, 30), zone);
    // A weekday means its next occurrence that has not passed. From Monday 18:00, "weekday:mon" at
    // 19:00 is still the same day, while 17:00 moves a week on to 10 March. "today" never moves,
    // even when its time is over. Hours need two digits and end at 23.
    const TimeCase cases[] = {
        {nullptr, "19:00", now, QDateTime(QDate(2025, 3, 3), QTime(19, 0), zone)},
        {"today", "09:30", now, QDateTime(QDate(2025, 3, 3), QTime(9, 30), zone)},  // passed, still today
        {"today", "23:59", now, QDateTime(QDate(2025, 3, 3), QTime(23, 59), zone)},
        {"today", "9:30", now, std::nullopt},
        {"today", "24:00", now, std::nullopt},
        {"today", nullptr, now, std::nullopt},
        {"tomorrow", "12:00", lateEvening, QDateTime(QDate(2025, 3, 4), QTime(12, 0), zone)},
        {"weekday:mon", "19:00", now, QDateTime(QDate(2025, 3, 3), QTime(19, 0), zone)},
        {"weekday:mon", "17:00", now, QDateTime(QDate(2025, 3, 10), QTime(17, 0), zone)},
        {"weekday:sun", "10:00", now, QDateTime(QDate(2025, 3, 9), QTime(10, 0), zone)},
        {"weekday:tue", "10:00", now, QDateTime(QDate(2025, 3, 4), QTime(10, 0), zone)},
        {"weekday:xyz", "10:00", now, std::nullopt},
        {"2025-12-31", "20:15", now, QDateTime(QDate(2025, 12, 31), QTime(20, 15), zone)},
        {"31.12.2025", "20:15", now, std::nullopt},
    };
    for (const TimeCase& c : cases) {
        // A null pointer becomes an absent slot, which is not the same as an empty string: a
        // missing date means today, a missing time refuses the request.
        const auto date = c.date ? std::optional<QString>(QString::fromUtf8(c.date)) : std::nullopt;
        const auto time = c.time ? std::optional<QString>(QString::fromUtf8(c.time)) : std::nullopt;
        EXPECT_EQ(resolveBookingTime(date, time, c.now), c.want)
            << (c.date ? c.date : "<none>") << " " << (c.time ? c.time : "<none>");
    }
}

TEST(BookingIntent, RequestNeedsRestaurantTimeAndGuestsInRange) {
    const Json base{{"restaurant", "  Ракушка "}, {"date", "today"}, {"time", "19:30"}, {"guests", 4}};
    const std::optional<BookingRequest> ok = bookingRequestFromIntent(intentWith(base), mondayEvening());
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->venueName, QStringLiteral("Ракушка"));
    EXPECT_EQ(ok->guests, 4);
    // Slots that were not given stay unset, so later code can tell them from empty text.
    EXPECT_FALSE(ok->addressHint);
    EXPECT_FALSE(ok->comment);

    struct Change {
        const char* what;
        Json slotMap;
        bool accepted;
    };
    // Works on a copy of the base, so each case changes or adds exactly one slot and a refusal can
    // only come from that slot.
    auto with = [&](const char* key, Json value) {
        Json s = base;
        s[key] = std::move(value);
        return s;
    };
    // Guests run from 1 to 50 with both ends included, and digits given as text are read as a
    // number. A slot of the wrong type refuses the whole request: a numeric date is not treated as
    // missing, which would have quietly booked for today.
    const Change changes[] = {
        {"guests as text", with("guests", "4"), true},
        {"guests 50", with("guests", 50), true},
        {"guests 0", with("guests", 0), false},
        {"guests 51", with("guests", 51), false},
        {"guests a word", with("guests", "четверо"), false},
        {"blank restaurant", with("restaurant", "   "), false},
        {"restaurant a number", with("restaurant", 7), false},
        {"time a number", with("time", 1930), false},
        {"date a number", with("date", 3), false},
        {"empty comment kept", with("comment", ""), true},
    };
    for (const Change& c : changes)
        EXPECT_EQ(bookingRequestFromIntent(intentWith(c.slotMap), mondayEvening()).has_value(), c.accepted) << c.what;

    Json extra = base;
    extra["address"] = " Садовая ";
    extra["comment"] = "у окна";
    const auto full = bookingRequestFromIntent(intentWith(extra), mondayEvening());
    ASSERT_TRUE(full);
    // Unlike the restaurant's name, the address hint keeps its surrounding spaces.
    EXPECT_EQ(full->addressHint, QStringLiteral(" Садовая "));
    EXPECT_EQ(full->comment, QStringLiteral("у окна"));

    // The slots are valid here, so it is the intent's name that refuses; in the next line it is
    // slots that are not an object.
    EXPECT_FALSE(bookingRequestFromIntent(Json{{"intent", "reminder.create"}, {"slots", base}}, mondayEvening()));
    EXPECT_FALSE(bookingRequestFromIntent(Json{{"intent", "booking.create"}, {"slots", "x"}}, mondayEvening()));
}

TEST(BookingWire, StartIsSentInUtcWithMilliseconds) {
    // 19:30 at UTC+3 is 16:30 UTC, and the milliseconds are written even when they are zero.
    const QDateTime start(QDate(2025, 3, 7), QTime(19, 30), QTimeZone(3 * 3600));
    EXPECT_EQ(bookingStartsAt(start), QStringLiteral("2025-03-07T16:30:00.000Z"));
}

TEST(BookingContact, NameAndTenDigits) {
    struct Case {
        const char* name;
        const char* phone;
        bool valid;
    };
    // Only the digits of the phone count, whatever stands between them: the first has eleven and
    // passes, "912 345 67 8" has nine and fails. A name of spaces is as bad as an empty one.
    const Case cases[] = {
        {"Анна", "+7 (912) 345-67-89", true}, {"Анна", "912 345 67 8", false}, {"Анна", "9123456789", true},
        {"  ", "9123456789", false},          {"", "9123456789", false},       {"Анна", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bookingContactIsValid(QString::fromUtf8(c.name), QString::fromUtf8(c.phone)), c.valid)
            << c.name << " / " << c.phone;
}

TEST(BookingErrors, CodesHaveTheirOwnTextsAndTheRestAGeneralOne) {
    EXPECT_EQ(bookingErrorText("booking.time_past"), QStringLiteral("Это время уже прошло. Выберите другое."));
    EXPECT_EQ(bookingErrorText("booking.bad_contact"), QStringLiteral("Проверьте имя и номер телефона."));
    // Codes are matched whole: a known code with something after it gets the general text.
    EXPECT_EQ(bookingErrorText("booking.time_past.x"),
              QStringLiteral("Не получилось отправить заявку. Попробуйте позже."));
    EXPECT_EQ(bookingErrorText(""), QStringLiteral("Не получилось отправить заявку. Попробуйте позже."));
    AppStrings::setCurrent(AppStrings::english());
    EXPECT_EQ(bookingErrorText("booking.too_far"),
              QStringLiteral("The restaurant doesn't take bookings that far ahead. Please choose an earlier date."));
    // The language is shared by the whole process, so Russian is restored for the tests that run
    // after this one.
    AppStrings::setCurrent(AppStrings::russian());
}

}  // namespace
}  // namespace orvel::social
