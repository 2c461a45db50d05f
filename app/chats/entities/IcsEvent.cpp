/*
 * Builds the text of a one-event iCalendar file from a moment and a title. A moment at local
 * midnight is treated as a date without a time and becomes an all-day event; any other lasts one
 * hour.
 */
#include "chats/entities/IcsEvent.h"

#include <QStringList>

namespace orvel::chats {

namespace {

// Pads with zeros to the fixed width the format needs: 7 becomes "07", so 5 March 2031 is
// "20310305".
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QString dateText(const QDate& date) {
    return QString::number(date.year()) + twoDigits(date.month()) + twoDigits(date.day());
}

// Date, "T", hour and minute, seconds always "00".
QString dateTimeText(const QDateTime& moment) {
    return dateText(moment.date()) + u'T' + twoDigits(moment.time().hour()) + twoDigits(moment.time().minute()) +
           QStringLiteral("00");
}

QString summaryText(QString title) {
    // Line breaks would end the property early, and the other characters are special in iCalendar
    // text. Each becomes a space, so no escaping is needed: "a,b" turns into "a b".
    for (QChar& c : title)
        if (c == u'\r' || c == u'\n' || c == u',' || c == u';' || c == u'\\') c = u' ';
    return title;
}

}  // namespace

QString buildIcsEvent(const QDateTime& moment, const QString& title, const QDateTime& now) {
    const QDateTime local = moment.toLocalTime();
    // The UID derives from the moment alone, so exporting the same moment again gives the same
    // UID.
    QStringList lines{QStringLiteral("BEGIN:VCALENDAR"),
                      QStringLiteral("VERSION:2.0"),
                      QStringLiteral("PRODID:-//Orvel//RU"),
                      QStringLiteral("BEGIN:VEVENT"),
                      QStringLiteral("UID:%1@orvel").arg(local.toMSecsSinceEpoch()),
                      QStringLiteral("DTSTAMP:") + dateTimeText(now.toUTC()) + u'Z'};
    if (local.time().hour() == 0 && local.time().minute() == 0) {
        lines << QStringLiteral("DTSTART;VALUE=DATE:") + dateText(local.date())
              << QStringLiteral("DTEND;VALUE=DATE:") + dateText(local.addSecs(24 * 3600).date());
    } else {
        // No "Z" suffix here, unlike DTSTAMP: these are local wall-clock times. 14:30 gives an end
        // of 15:30.
        lines << QStringLiteral("DTSTART:") + dateTimeText(local)
              << QStringLiteral("DTEND:") + dateTimeText(local.addSecs(3600));
    }
    lines << QStringLiteral("SUMMARY:") + summaryText(title) << QStringLiteral("END:VEVENT")
          << QStringLiteral("END:VCALENDAR");
    // join() only separates lines, so the last one gets its CRLF here.
    return lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
}

}  // namespace orvel::chats
