#pragma once

#include <QColor>
#include <QString>

namespace orvel::design {

struct AvatarGradient {
    QColor first;
    QColor second;
};

// Row of the avatar gradient table for a key: a 31-based hash of its UTF-16 units, modulo 8.
int avatarGradientIndex(const QString& key);
AvatarGradient avatarGradientFor(const QString& key);
AvatarGradient avatarGradientRow(int index);

// Initials of a display name, built from whole characters (grapheme clusters), never half an emoji:
// "?" without words; the first two characters of a single word; else the first character of each of
// the first two words. Words are split on runs of white space and commas.
QString avatarInitials(const QString& name);

// Font size of the initials: 0.34 x size, rounded half away from zero.
int avatarFontPixelSize(double size);
double avatarCornerRadius(double size, bool square);
// The assistant's avatar shows the swan instead of initials.
bool avatarShowsSwan(const QString& name, const QString& id, bool hasCustomGradient);

}  // namespace orvel::design
