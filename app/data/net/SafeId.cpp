/*
 * Checks the length first and then each UTF-16 unit against a fixed ASCII set, so letters and
 * digits of other scripts are refused.
 */
#include "data/net/SafeId.h"

namespace orvel::data {

bool isSafeId(const QString& id, qsizetype minLength) {
    constexpr qsizetype kMaxLength = 64;
    if (id.size() < minLength || id.size() > kMaxLength) return false;
    for (const QChar ch : id) {
        const char16_t c = ch.unicode();
        const bool safe =
            (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
        if (!safe) return false;
    }
    return true;
}

}  // namespace orvel::data
