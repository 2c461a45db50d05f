#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace orvel::design {

// Body text family and display family of the kit; both ship with tabular figures and "cv11" baked
// into their default glyphs.
inline constexpr const char* kBodyFamily = "Onest";
inline constexpr const char* kDisplayFamily = "Unbounded";

// Registers the kit's embedded font files with the font database, once per process. Needs a
// QGuiApplication. Answers whether both families are available.
bool loadKitFonts();

// Resource paths of the embedded font files.
QStringList kitFontFiles();

// A kit font: family, size in logical pixels, weight (100..900), letter spacing 0.
QFont kitFont(const QString& family, double pixelSize, int weight);

}  // namespace orvel::design
