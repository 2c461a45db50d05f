/*
 * Turns an assistant's booking intent into a checked request, and adds the wire form of the start,
 * the contact check and the error texts. Slots are read first, then the date and time words are
 * resolved against the caller's `now`, and a request is built only once the required details have
 * passed. No clock is read here, so `now` decides both the day and the zone. Failure is a plain
 * none that does not tell which detail was at fault.
 */
#include "social/bookings/BookingRequest.h"

#include <QRegularExpression>

#include "core/text/AppStrings.h"
#include "social/bookings/BookingTexts.h"

namespace orvel::social {
namespace {

namespace b = booking_texts;

// A slot read as text: absent when missing or null; `ok` turns false for another type.
std::optional<QString> textSlot(const data::Json& slotMap, const char* key, bool& ok) {
    // Absent and wrongly typed slots both give none; only `ok` tells them apart. It is never set
    // back to true, so one flag can gather several reads.
    auto it = slotMap.find(key);
    if (it == slotMap.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) {
        ok = false;
        return std::nullopt;
    }
    return QString::fromStdString(it->get<std::string>());
}

std::optional<int> guestsSlot(const data::Json& slotMap) {
    auto it = slotMap.find("guests");
    if (it == slotMap.end() || it->is_null()) return std::nullopt;
    if (it->is_number_integer()) {
        const auto n = it->get<long long>();
        // Checked while still a long long, so a huge count cannot wrap when narrowed; the caller
        // applies the 1..50 rule.
        if (n < 0 || n > 1000) return std::nullopt;
        return int(n);
    }
    // A count may come as text, so "4" gives 4; other JSON goes through its dump, where 4.5 or
    // true fails to parse.
    const QString text =
        it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// Numbered as QDate::dayOfWeek does, Monday 1 to Sunday 7, leaving 0 for an unknown word.
int weekdayKey(const QString& key) {
    static const char* const keys[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    for (int i = 0; i < 7; ++i)
        if (key == QLatin1String(keys[i])) return i + 1;
    return 0;
}

// Copying `now` keeps its time zone, which a value built from date and time alone would lose.
QDateTime at(const QDateTime& now, QDate day, QTime time) {
    QDateTime out = now;
    out.setDate(day);
    out.setTime(time);
    return out;
}

}  // namespace

std::optional<QDateTime> resolveBookingTime(const std::optional<QString>& date, const std::optional<QString>& time,
                                            const QDateTime& now) {
    static const QRegularExpression clock(QStringLiteral("^([01]\\d|2[0-3]):([0-5]\\d)$"));
    const QRegularExpressionMatch m = clock.match(time.value_or(QString()));
    if (!m.hasMatch()) return std::nullopt;
    const QTime hm(m.captured(1).toInt(), m.captured(2).toInt());

    QDate day;
    if (!date || *date == QLatin1String("today")) {
        day = now.date();
    } else if (*date == QLatin1String("tomorrow")) {
        day = now.addSecs(24 * 3600).date();
    } else if (date->startsWith(QLatin1String("weekday:"))) {
        const int key = weekdayKey(date->mid(8));
        if (key == 0) return std::nullopt;
        // Days ahead, 0 to 6; adding 7 lifts a negative remainder. From Wednesday (3) to Monday
        // (1): -2 % 7 is -2, plus 7 gives 5.
        int offset = ((key - now.date().dayOfWeek()) % 7 + 7) % 7;
        // Naming today's weekday means today unless the hour has passed: on Wednesday at 20:00,
        // "weekday:wed" with "19:00" lands a week later.
        if (offset == 0 && at(now, now.date(), hm) < now) offset = 7;
        day = now.addSecs(qint64(offset) * 24 * 3600).date();
    } else {
        day = QDate::fromString(*date, Qt::ISODate);
        // A full ISO date and time is accepted too, for its date only; the hour comes from `time`.
        if (!day.isValid()) day = QDateTime::fromString(*date, Qt::ISODate).date();
        if (!day.isValid()) return std::nullopt;
    }
    return at(now, day, hm);
}

std::optional<BookingRequest> bookingRequestFromIntent(const data::Json& intent, const QDateTime& now) {
    if (!intent.is_object()) return std::nullopt;
    auto name = intent.find("intent");
    auto slotMap = intent.find("slots");
    if (name == intent.end() || *name != "booking.create" || slotMap == intent.end() || !slotMap->is_object())
        return std::nullopt;
    bool typesOk = true;
    const std::optional<QString> restaurant = textSlot(*slotMap, "restaurant", typesOk);
    typesOk = true;  // only the date and time must be texts when present
    const std::optional<QString> date = textSlot(*slotMap, "date", typesOk);
    const std::optional<QString> time = textSlot(*slotMap, "time", typesOk);
    if (!typesOk) return std::nullopt;
    const std::optional<QDateTime> start = resolveBookingTime(date, time, now);
    const std::optional<int> guests = guestsSlot(*slotMap);
    if (!restaurant || restaurant->trimmed().isEmpty() || !start || !guests || *guests < 1 ||
        *guests > kMaxBookingGuests)
        return std::nullopt;
    // A hint or comment of the wrong type is dropped rather than failing the request, as both are
    // optional.
    bool ignored = true;
    BookingRequest request;
    request.venueName = restaurant->trimmed();
    request.addressHint = textSlot(*slotMap, "address", ignored);
    request.comment = textSlot(*slotMap, "comment", ignored);
    request.start = *start;
    request.guests = *guests;
    return request;
}

QString bookingStartsAt(const QDateTime& start) {
    // The pattern writes no zone, so the Z is appended after converting: 19:00 at UTC+3 ends in
    // T16:00:00.000Z.
    return start.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

bool bookingContactIsValid(const QString& name, const QString& phone) {
    if (name.trimmed().isEmpty()) return false;
    int digits = 0;
    // Only ASCII digits count; spaces, brackets, dashes and a leading plus are allowed but add
    // nothing.
    for (QChar c : phone) digits += c.isDigit() && c.unicode() < 128;
    return digits >= 10;
}

QString bookingErrorText(const QString& code) {
    struct Entry {
        const char* code;
        TextPair text;
    };
    static const Entry table[] = {
        {"booking.venue_disabled", b::venueDisabled}, {"booking.time_past", b::timePast},
        {"booking.call_manager", b::callManager},     {"booking.rate_limited", b::rateLimited},
        {"booking.duplicate_day", b::duplicateDay},   {"booking.too_far", b::tooFar},
        {"booking.bad_contact", b::badContact},       {"booking.venue_not_found", b::venueNotFound},
    };
    for (const Entry& e : table)
        if (code == QLatin1String(e.code)) return uiText(e.text);
    // A code without a row in the table gets the general failure text, so new codes still show
    // something.
    return uiText(b::sendFailed);
}

}  // namespace orvel::social
