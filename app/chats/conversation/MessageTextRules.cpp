#include "chats/conversation/MessageTextRules.h"

#include <QRegularExpression>

#include "design/theme/ColorTokens.h"
#include "design/theme/SignalColorTokens.h"

namespace orvel::chats {

bool looksForeignText(const QString& text) {
    static const QRegularExpression removable(QStringLiteral(R"(https?://\S+|www\.\S+|\S+@\S+|[\d\s\p{P}\p{S}])"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression cyrillic(QStringLiteral("[А-Яа-яЁё]"));
    QString rest = text;
    rest.remove(removable);
    const qsizetype length = rest.toUcs4().size();
    if (length < 8) return false;
    qsizetype russian = 0;
    for (auto it = cyrillic.globalMatch(rest); it.hasNext(); it.next()) ++russian;
    return double(russian) / double(length) < 0.3;
}

int authorColorIndex(const QString& authorId) {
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
