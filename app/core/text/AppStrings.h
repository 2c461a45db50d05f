#pragma once

#include <QString>
#include <QStringView>
#include <memory>
#include <span>

#include "core/text/TextTypes.h"

namespace orvel {

enum class TextLanguage { Ru, En };
enum class PluralForm { One, Few, Other };

// The application's text table in one language. Russian is the default and the fallback.
// The current table is process-wide and replaced on the UI thread only (see applyAppLocale).
class AppStrings {
public:
    static const AppStrings& russian();
    static const AppStrings& english();
    static const AppStrings& current();
    static void setCurrent(const AppStrings& table);
    // The table of a language code after canonicalisation; std::invalid_argument naming the
    // locale for a code that is neither Russian nor English.
    static const AppStrings& forLanguageCode(const QString& code);

    TextLanguage language() const { return language_; }
    // The canonical locale name of the table's language: "ru" or "en".
    QString localeName() const;

    QString pick(const TextPair& text) const;
    // The count in digits followed by the form that the CLDR cardinal category of the count selects
    // in this language (one; few; many and other share the other form). A count of 1 is always one.
    QString count(const CountForms& forms, qint64 n) const;
    PluralForm pluralForm(double n) const;

    // Texts registered by key (registerTextTable); an unknown key answers the key itself.
    QString text(QStringView key) const;

    // Count phrases.
    QString guestCount(qint64 n) const;
    QString fileCount(qint64 n) const;
    QString chatCount(qint64 n) const;
    QString participantCount(qint64 n) const;
    QString filesToSendCount(qint64 n) const;
    QString ratingSummary(const QString& ratingText, qint64 n) const;
    QString waitDays(qint64 n) const;
    QString waitHours(qint64 n) const;
    QString todaySummary(qint64 n, const QString& first, const QString& time, const QString& timeSuffix,
                         const QString& tail1, const QString& tail2) const;

    AppStrings(const AppStrings&) = delete;
    AppStrings& operator=(const AppStrings&) = delete;

private:
    explicit AppStrings(TextLanguage language);
    QString waitPhrase(const CountForms& forms, qint64 n) const;

    TextLanguage language_;
};

// Adds texts that screens look up by key. Tables of all areas merge into one; a key given twice
// fails with std::logic_error naming it. Call before the first screen is built.
void registerTextTable(std::span<const TextEntry> table);

// The text in the current table's language.
inline QString uiText(const TextPair& text) { return AppStrings::current().pick(text); }

// The current table's locale name ("ru" or "en"), and whether its language is English.
inline QString currentLocaleName() { return AppStrings::current().localeName(); }
inline bool currentIsEnglish() { return AppStrings::current().language() == TextLanguage::En; }

// The text in the current table's language, from a pair of UTF-8 literals.
inline QString uiText(const char* russian, const char* english) {
    return QString::fromUtf8(currentIsEnglish() ? english : russian);
}

}  // namespace orvel
