/*
 * Turns a moment and a display name into the two header lines of the Today screen, and supplies
 * the demo agenda. The functions keep no state: time, name and strings come in as arguments, which
 * makes each result repeatable.
 */
#include "assistant/tab/TodayRules.h"

#include "assistant/tab/TodayTexts.h"
#include "core/text/Formatters.h"

namespace orvel::assistant {

QString greetingFor(const QTime& time, const AppStrings& strings) {
    const int hour = time.hour();
    if (hour >= 5 && hour <= 11) return strings.pick(texts::goodMorning);
    if (hour >= 12 && hour <= 16) return strings.pick(texts::goodAfternoon);
    if (hour >= 17 && hour <= 22) return strings.pick(texts::goodEvening);
    // Reached for 23 and for 0 to 4, the range that wraps midnight, and for an invalid time, whose
    // hour is -1.
    return strings.pick(texts::goodNight);
}

QString greetingLine(const QDateTime& now, const QString& displayName, const AppStrings& strings) {
    // Skipping empty parts drops leading spaces: "  Anna Lee" gives "Anna". For a blank name
    // value(0) returns an empty string instead of reading past the end.
    const QString first = displayName.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
    return greetingFor(now.toLocalTime().time(), strings) + QStringLiteral(", ") + first;
}

QString todayDateLine(const QDateTime& now, const AppStrings& strings) {
    QString weekday = formatWeekdayLong(now, strings);
    // Indexing an empty string is not allowed, hence the check.
    if (!weekday.isEmpty()) weekday[0] = weekday[0].toUpper();
    return weekday + QStringLiteral(", ") + formatDayMonthLong(now, strings);
}

std::vector<AgendaLine> sampleAgenda() {
    return {
        {QStringLiteral("Звонок с Еленой"),
         QStringLiteral("15:00"),
         QStringLiteral("из чата «Елена Кузнецова»"),
         DayNote::plain,
         {}},
        {QStringLiteral("Ужин в «Ракушке»"),
         QStringLiteral("19:30"),
         QStringLiteral("Подтверждено · 4 гостя"),
         DayNote::ok,
         {}},
        {QStringLiteral("День рождения Олега"),
         {},
         QStringLiteral("Поздравить"),
         DayNote::action,
         QStringLiteral("cake")},
    };
}

}  // namespace orvel::assistant
