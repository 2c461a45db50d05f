#include "design/kit/avatar/AvatarStyle.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <array>
#include <cmath>

namespace orvel::design {
namespace {

constexpr std::array<std::array<QRgb, 2>, 8> kGradients{{
    {0xffe7b29b, 0xffb4553a},
    {0xffa9c9bc, 0xff4f8576},
    {0xffdcc7a8, 0xffa4855e},
    {0xff9a928a, 0xff45413d},
    {0xffefc9b8, 0xffc7806a},
    {0xffc3cba0, 0xff6f7f4e},
    {0xffb9c3d6, 0xff5e6f8e},
    {0xffe3c38e, 0xffa8742a},
}};

// The first `count` grapheme clusters of `word`.
QString leadingCharacters(const QString& word, int count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) break;
        end = next;
    }
    return word.left(end);
}

}  // namespace

int avatarGradientIndex(const QString& key) {
    quint32 h = 0;
    for (QChar c : key) h = (h * 31u + c.unicode()) & 0x7fffffffu;
    return static_cast<int>(h % 8u);
}

AvatarGradient avatarGradientRow(int index) {
    const auto& row = kGradients[static_cast<size_t>(((index % 8) + 8) % 8)];
    return {QColor::fromRgba(row[0]), QColor::fromRgba(row[1])};
}

AvatarGradient avatarGradientFor(const QString& key) { return avatarGradientRow(avatarGradientIndex(key)); }

QString avatarInitials(const QString& name) {
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    const QStringList parts = name.trimmed().split(separators, Qt::SkipEmptyParts);
    if (parts.isEmpty()) return QStringLiteral("?");
    if (parts.size() == 1) return leadingCharacters(parts[0], 2).toUpper();
    return (leadingCharacters(parts[0], 1) + leadingCharacters(parts[1], 1)).toUpper();
}

int avatarFontPixelSize(double size) {
    if (!std::isfinite(size)) return 0;
    return static_cast<int>(std::round(0.34 * size));
}

double avatarCornerRadius(double size, bool square) { return (square ? 0.28 : 0.5) * size; }

bool avatarShowsSwan(const QString& name, const QString& id, bool hasCustomGradient) {
    return id == QLatin1String("orvel") && !hasCustomGradient && name == QLatin1String("Orvel");
}

}  // namespace orvel::design
