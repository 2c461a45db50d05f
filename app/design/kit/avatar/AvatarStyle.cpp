/*
 * Derives an avatar's look from its key, name and size with pure functions, so the same input
 * gives the same avatar on every run. A key is hashed to an index, and the index selects a row of
 * a fixed colour table.
 */
#include "design/kit/avatar/AvatarStyle.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <array>
#include <cmath>

namespace orvel::design {
namespace {

// One avatar gradient, lighter end first, before it becomes a QColor pair.
struct GradientRow {
    QRgb first;
    QRgb second;
};

// The gradient table, in the order of avatarGradientIndex.
constexpr std::array kGradients{
    GradientRow{.first = 0xffe7b29b, .second = 0xffb4553a},  // terracotta
    GradientRow{.first = 0xffa9c9bc, .second = 0xff4f8576},  // sage
    GradientRow{.first = 0xffdcc7a8, .second = 0xffa4855e},  // sand
    GradientRow{.first = 0xff9a928a, .second = 0xff45413d},  // stone
    GradientRow{.first = 0xffefc9b8, .second = 0xffc7806a},  // blush
    GradientRow{.first = 0xffc3cba0, .second = 0xff6f7f4e},  // olive
    GradientRow{.first = 0xffb9c3d6, .second = 0xff5e6f8e},  // slate
    GradientRow{.first = 0xffe3c38e, .second = 0xffa8742a},  // ochre
};
constexpr quint32 kGradientCount = kGradients.size();

// The first `count` grapheme clusters of `word`.
QString leadingCharacters(const QString& word, int count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        // A word shorter than count runs out of boundaries and gives -1; "A" with count 2 keeps
        // end at 1.
        if (next < 0) break;
        end = next;
    }
    return word.left(end);
}

}  // namespace

int avatarGradientIndex(const QString& key) {
    quint32 h = 0;
    // The mask keeps 31 bits. "ab" gives 97 * 31 + 98 = 3105, and 3105 % 8 = 1, the sage row; an
    // empty key gives row 0. Reordering the table would recolour existing avatars.
    for (QChar c : key) h = (h * 31u + c.unicode()) & 0x7fffffffu;
    return static_cast<int>(h % kGradientCount);
}

AvatarGradient avatarGradientRow(int index) {
    const int count = int(kGradientCount);
    // The remainder of a negative int is negative in C++, so count is added before the second
    // modulo: -1 gives 7, 8 gives 0.
    const GradientRow& row = kGradients[static_cast<size_t>(((index % count) + count) % count)];
    return {QColor::fromRgba(row.first), QColor::fromRgba(row.second)};
}

AvatarGradient avatarGradientFor(const QString& key) { return avatarGradientRow(avatarGradientIndex(key)); }

QString avatarInitials(const QString& name) {
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    // The Unicode option lets \s match spaces beyond ASCII, such as the no-break space.
    const QStringList parts = name.trimmed().split(separators, Qt::SkipEmptyParts);
    if (parts.isEmpty()) return QStringLiteral("?");
    // "Anna" gives "AN", and "Anna Maria Lee" gives "AM". Upper-casing follows the cut, so "ß" can
    // grow to "SS".
    if (parts.size() == 1) return leadingCharacters(parts[0], 2).toUpper();
    return (leadingCharacters(parts[0], 1) + leadingCharacters(parts[1], 1)).toUpper();
}

int avatarFontPixelSize(double size) {
    // Converting NaN or infinity to int is undefined, hence the early 0. A size of 40 gives 13.6,
    // rounded to 14.
    if (!std::isfinite(size)) return 0;
    return static_cast<int>(std::round(0.34 * size));
}

double avatarCornerRadius(double size, bool square) { return (square ? 0.28 : 0.5) * size; }

bool avatarShowsSwan(const QString& name, const QString& id, bool hasCustomGradient) {
    return id == QLatin1String("orvel") && !hasCustomGradient && name == QLatin1String("Orvel");
}

}  // namespace orvel::design
