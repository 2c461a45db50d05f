#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <utility>
#include <vector>

namespace orvel::design {

// One text style: family, size in logical pixels, weight, colour; letter spacing 0 and the frozen
// features (tabular figures, "cv11") come with the kit's font files.
struct TextStyle {
    Q_GADGET
    Q_PROPERTY(QFont font MEMBER font CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(QString family MEMBER family CONSTANT)
    Q_PROPERTY(double size MEMBER size CONSTANT)
    Q_PROPERTY(int weight MEMBER weight CONSTANT)

public:
    QFont font;
    QColor color;
    QString family;
    double size = 14;
    int weight = 400;
};

// The theme's text styles.
struct TextTheme {
    Q_GADGET
    Q_PROPERTY(orvel::design::TextStyle displayLarge MEMBER displayLarge CONSTANT)
    Q_PROPERTY(orvel::design::TextStyle displayMedium MEMBER displayMedium CONSTANT)
    Q_PROPERTY(orvel::design::TextStyle displaySmall MEMBER displaySmall CONSTANT)
    Q_PROPERTY(orvel::design::TextStyle headlineLarge MEMBER headlineLarge CONSTANT)
    Q_PROPERTY(orvel::design::TextStyle headlineMedium MEMBER headlineMedium CONSTANT)
    Q_PROPERTY(orvel::design::TextStyle headlineSmall MEMBER headlineSmall CONSTANT)
    Q_PROPERTY(orvel::design::TextStyle titleLarge MEMBER titleLarge CONSTANT)
    Q_PROPERTY(orvel::design::TextStyle titleMedium MEMBER titleMedium CONSTANT)
    Q_PROPERTY(orvel::design::TextStyle titleSmall MEMBER titleSmall CONSTANT)
    Q_PROPERTY(orvel::design::TextStyle bodyLarge MEMBER bodyLarge CONSTANT)
    Q_PROPERTY(orvel::design::TextStyle bodyMedium MEMBER bodyMedium CONSTANT)
    Q_PROPERTY(orvel::design::TextStyle bodySmall MEMBER bodySmall CONSTANT)
    Q_PROPERTY(orvel::design::TextStyle labelLarge MEMBER labelLarge CONSTANT)
    Q_PROPERTY(orvel::design::TextStyle labelMedium MEMBER labelMedium CONSTANT)
    Q_PROPERTY(orvel::design::TextStyle labelSmall MEMBER labelSmall CONSTANT)

public:
    TextStyle displayLarge, displayMedium, displaySmall;
    TextStyle headlineLarge, headlineMedium, headlineSmall;
    TextStyle titleLarge, titleMedium, titleSmall;
    TextStyle bodyLarge, bodyMedium, bodySmall;
    TextStyle labelLarge, labelMedium, labelSmall;

    // Every style with its name, in the order above.
    std::vector<std::pair<const char*, const TextStyle*>> all() const;
};

// A kit text style (Onest or Unbounded, letter spacing 0, frozen features).
TextStyle kitTextStyle(const QString& family, double size, int weight, const QColor& color);

}  // namespace orvel::design

Q_DECLARE_METATYPE(orvel::design::TextStyle)
Q_DECLARE_METATYPE(orvel::design::TextTheme)
