/*
 * Interprets what the user types for a task or deadline: a short date, and a title that hints at
 * the kind of deadline.
 */
#include "assistant/organiser/TasksRules.h"

#include <QRegularExpression>

namespace orvel::organiser {

std::optional<QDate> parseDayMonth(const QString& text, const QDateTime& now) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})(?:\\.(\\d{2,4}))?$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    int year = now.toLocalTime().date().year();
    if (m.hasCaptured(3)) {
        const int typed = m.captured(3).toInt();
        // Up to 99 means this century, so 25 gives 2025. With no year typed, the current local
        // year is used, even if the date has passed.
        year = typed > 99 ? typed : typed + 2000;
    }
    const int month = m.captured(2).toInt();
    const int day = m.captured(1).toInt();
    // Let an overflowing day or month carry over as the calendar does, then keep only the typed month.
    const QDate date = QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
    // 31.02.2025 runs on to 3 March, so the month differs and it is refused; month 13 lands in
    // January and fails too.
    if (!date.isValid() || date.month() != month) return std::nullopt;
    return date;
}

QString deadlineKindOf(const QString& title) {
    // The added space lets the "др " rule match when the title ends with it.
    const QString t = title.toLower() + QLatin1Char(' ');
    struct Rule {
        const char16_t* part;
        const char* kind;
    };
    static constexpr Rule rules[] = {{u"паспорт", "passport"},      {u"загран", "zagran"},   {u"осаго", "osago"},
                                     {u"техосмотр", "techinspect"}, {u"прививк", "vaccine"}, {u"день рожд", "birthday"},
                                     {u"др ", "birthday"}};
    for (const Rule& r : rules)
        if (t.contains(QString::fromUtf16(r.part))) return QLatin1String(r.kind);
    return QStringLiteral("other");
}

}  // namespace orvel::organiser
