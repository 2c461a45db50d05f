#pragma once

#include <QString>

#include "core/text/AppStrings.h"
#include "core/text/TextTypes.h"

namespace orvel::account {

// The language code ("ru" or "en") of the texts the account area makes right now.
inline QString accountLanguage() { return AppStrings::current().localeName(); }

// The text in the language of `languageCode` (Russian unless it is "en").
inline QString pickText(const TextPair& text, const QString& languageCode) {
    return (languageCode == QLatin1String("en") ? AppStrings::english() : AppStrings::russian()).pick(text);
}

}  // namespace orvel::account
