#pragma once

#include <QString>

namespace orvel {

// The language subtag of a locale name ("en-GB", "ru_RU", "kk"), lowercase, after the standard
// replacement of deprecated codes ("iw" → "he", "in" → "id", "mo" → "ro"); empty when unreadable.
QString canonicalLanguageCode(const QString& localeName);

}  // namespace orvel
