#pragma once

#include <QString>
#include <QStringList>

#include "core/settings/SettingsTypes.h"

namespace orvel {

// The application language for a choice and the platform's preferred locales, as a language
// code: "ru" or "en". For the system choice the first preferred locale in Russian or English
// wins; else the first in a Russian-speaking language gives Russian; else an empty list gives
// Russian and any other list English.
QString resolveAppLocale(AppLanguage choice, const QStringList& preferredLocales);

// Makes the language of `localeCode` ("en" → English, anything else → Russian) the formatting
// default and the current text table. True when the current table changed. UI thread only.
bool applyAppLocale(const QString& localeCode);

// The platform's preferred locales, most preferred first.
QStringList platformPreferredLocales();

}  // namespace orvel
