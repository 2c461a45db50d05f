#include "core/locale/LanguageCode.h"

#include <QLocale>

namespace orvel {

namespace {

// A language subtag: two, three or five to eight letters.
bool isLanguageSubtag(const QString& subtag) {
    const qsizetype size = subtag.size();
    if (size < 2 || size == 4 || size > 8) return false;
    for (const QChar c : subtag)
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return false;
    return true;
}

}  // namespace

QString canonicalLanguageCode(const QString& localeName) {
    QString tag = localeName.trimmed();
    tag.replace(QLatin1Char('_'), QLatin1Char('-'));
    const QString subtag = tag.section(QLatin1Char('-'), 0, 0);
    if (!isLanguageSubtag(subtag)) return {};
    // Qt's tables know the two- and three-letter codes and the deprecated ones; the shortest code
    // of the language is its canonical one. A well-formed code they do not know stays as it is.
    const QLocale::Language language = QLocale::codeToLanguage(subtag, QLocale::AnyLanguageCode);
    if (language == QLocale::AnyLanguage || language == QLocale::C) return subtag.toLower();
    return QLocale::languageToCode(language, QLocale::ISO639Part1 | QLocale::ISO639Part2 | QLocale::ISO639Part3);
}

}  // namespace orvel
