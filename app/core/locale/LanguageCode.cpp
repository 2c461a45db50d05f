#include "core/locale/LanguageCode.h"

#include <unicode/locid.h>

namespace orvel {

QString canonicalLanguageCode(const QString& localeName) {
    QString tag = localeName.trimmed();
    tag.replace(QLatin1Char('_'), QLatin1Char('-'));
    if (tag.isEmpty()) return {};
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(tag.toStdString(), status);
    if (U_FAILURE(status) || locale.isBogus()) return {};
    status = U_ZERO_ERROR;
    locale.canonicalize(status);
    if (U_FAILURE(status)) return {};
    return QString::fromLatin1(locale.getLanguage()).toLower();
}

}  // namespace orvel
