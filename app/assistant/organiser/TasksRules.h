#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace orvel::organiser {

// "7.3", "07.03.25", "15.05.2026": the local date, or none for a day or month the calendar lacks.
std::optional<QDate> parseDayMonth(const QString& text, const QDateTime& now);
// The deadline kind a title names: passport, zagran, osago, techinspect, vaccine, birthday or other.
QString deadlineKindOf(const QString& title);

}  // namespace orvel::organiser
