/*
 * Three small rules for showing a message: whether its text looks foreign, which of four colours
 * its author gets, and whether two moments share a local day. They keep no state apart from one
 * compiled pattern, and the colour depends on nothing but the author id and theme.
 */
#include "chats/conversation/MessageTextRules.h"

#include <QRegularExpression>
#include <algorithm>

#include "design/theme/ColorTokens.h"
#include "design/theme/SignalColorTokens.h"

namespace orvel::chats {

bool looksForeignText(const QString& text) {
    static const QRegularExpression removable(QStringLiteral(R"(https?://\S+|www\.\S+|\S+@\S+|[\d\s\p{P}\p{S}])"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    QString rest = text;
    rest.remove(removable);
    // Counted in code points, so an emoji or rare letter outside the BMP weighs one, not two. With
    // 10 left, 2 Cyrillic letters give 0.2 and count as foreign; 3 give 0.3 and do not.
    const qsizetype length = rest.toUcs4().size();
    if (length < 8) return false;
    // Russian letters: А to я and Ё, ё.
    const auto russian = std::count_if(rest.cbegin(), rest.cend(), [](QChar ch) {
        const char16_t c = ch.unicode();
        return (c >= u'А' && c <= u'я') || c == u'Ё' || c == u'ё';
    });
    return double(russian) / double(length) < 0.3;
}

int authorColorIndex(const QString& authorId) {
    // Unsigned wrap-around is harmless, as 4 divides its range. "ab" gives 97 + 98 = 195, so index
    // 3.
    unsigned sum = 0;
    for (QChar unit : authorId) sum += unit.unicode();
    return int(sum % 4);
}

QColor authorColorOf(const QString& authorId, design::OrvelThemeKind kind) {
    const design::ColorTokens& colors = design::colorTokensFor(kind);
    switch (authorColorIndex(authorId)) {
        case 0:
            return design::signalColorTokensFor(kind).positive;
        case 1:
            return colors.accent;
        case 2:
            return colors.violetInk;
        default:
            return colors.amberInk;
    }
}

bool isSameLocalDay(const QDateTime& a, const QDateTime& b) { return a.toLocalTime().date() == b.toLocalTime().date(); }

}  // namespace orvel::chats
