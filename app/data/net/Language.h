#pragma once

#include <QString>
#include <functional>

namespace orvel::data {

// Gives the language code of the app's current locale ("ru" or "en"); read each time a text is made.
using LanguageSource = std::function<QString()>;

// A source that always answers Russian, the default and fallback language.
inline LanguageSource russianLanguage() {
    return [] { return QStringLiteral("ru"); };
}

inline bool isEnglish(const QString& languageCode) { return languageCode == QLatin1String("en"); }

// The text in the given language, from a pair of UTF-8 literals.
inline QString pickText(const QString& languageCode, const char* russian, const char* english) {
    return QString::fromUtf8(isEnglish(languageCode) ? english : russian);
}

}  // namespace orvel::data
