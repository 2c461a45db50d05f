#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

#include "assistant/organiser/MyDayDocument.h"

namespace orvel::organiser {

// The document's stored JSON text: fifteen keys in a fixed order, records with their keys in a fixed
// order, numbers with a fraction part, integers without, local date-times without a zone.

// Reads a stored text; MyDayStateError "записи повреждены: <kind>" when it is not a valid document.
MyDayDocument parseMyDayDocument(const QByteArray& text);
// The compact stored text of the document.
QByteArray serializeMyDayDocument(const MyDayDocument& document);

// 2025-03-07T09:15:00.000 (local time, milliseconds always).
QString formatStoredDateTime(const QDateTime& at);
// An ISO 8601 date or date-time; one with a zone or offset is that instant, others are local time.
std::optional<QDateTime> parseStoredDateTime(const QString& text);

}  // namespace orvel::organiser
