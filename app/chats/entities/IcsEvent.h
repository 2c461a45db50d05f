#pragma once

#include <QDateTime>
#include <QString>

namespace orvel::chats {

// A one-event iCalendar 2.0 file for a local moment, lines ended by CR LF. A moment at 00:00 is an
// all-day event; any other lasts one hour. The UID depends only on the moment; DTSTAMP is `now` in
// UTC. The title's CR, LF, comma, semicolon and backslash become spaces.
QString buildIcsEvent(const QDateTime& moment, const QString& title, const QDateTime& now);

}  // namespace orvel::chats
