#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "assistant/organiser/MyDayDocument.h"

namespace orvel::organiser {

// Lower-cased words of a text ("ё" as "е"), split at everything that is neither a letter nor a digit.
QStringList searchWords(const QString& text);
// Words longer than 4 characters lose up to two final characters, never going below 4.
QString stemWord(const QString& word);
// Notes whose words begin with every stem of the query (stop words left out), in document order.
QList<NoteEntry> noteSearch(const MyDayDocument& document, const QString& query);

}  // namespace orvel::organiser
