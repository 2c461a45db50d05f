/*
 * Reduces the user's choice and the platform's locale list to "ru" or "en", then installs that
 * language as Qt's default locale and as the current text table.
 */
#include "core/locale/AppLocale.h"

#include <QLocale>
#include <array>

#include "core/locale/LanguageCode.h"
#include "core/text/AppStrings.h"

namespace orvel {
namespace {

constexpr std::array<const char*, 9> russianSpeaking{"ru", "be", "kk", "ky", "tg", "uz", "tk", "hy", "az"};

bool isRussianSpeaking(const QString& language) {
    for (const char* code : russianSpeaking)
        if (language == QLatin1String(code)) return true;
    return false;
}

}  // namespace

QString resolveAppLocale(AppLanguage choice, const QStringList& preferredLocales) {
    if (choice == AppLanguage::En) return QStringLiteral("en");
    if (choice == AppLanguage::Ru) return QStringLiteral("ru");
    QStringList languages;
    // An unreadable name becomes an empty string but still counts, so a list holding only "1"
    // gives English, not the empty list's Russian.
    for (const QString& name : preferredLocales) languages.append(canonicalLanguageCode(name));
    // Two passes let an exact match beat an earlier related language: "kk", "en" gives "en", while
    // "kk", "de" gives "ru".
    for (const QString& language : languages)
        if (language == QLatin1String("ru") || language == QLatin1String("en")) return language;
    for (const QString& language : languages)
        if (isRussianSpeaking(language)) return QStringLiteral("ru");
    return languages.isEmpty() ? QStringLiteral("ru") : QStringLiteral("en");
}

bool applyAppLocale(const QString& localeCode) {
    const bool english = canonicalLanguageCode(localeCode) == QLatin1String("en");
    QLocale::setDefault(QLocale(english ? QLocale::English : QLocale::Russian));
    const AppStrings& table = english ? AppStrings::english() : AppStrings::russian();
    // Tables are compared by address; the default locale has been set by now even when the answer
    // is false.
    if (&AppStrings::current() == &table) return false;
    AppStrings::setCurrent(table);
    return true;
}

QStringList platformPreferredLocales() { return QLocale::system().uiLanguages(); }

}  // namespace orvel
