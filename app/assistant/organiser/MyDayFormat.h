#pragma once

#include <QString>
#include <optional>

#include "core/text/AppStrings.h"

namespace orvel::organiser {

// The organiser's two number formats.

// Rounded to a whole number (halves away from zero); English groups with commas, Russian with
// plain spaces (1 234 567).
QString formatWhole(double value, const AppStrings& strings = AppStrings::current());
// The amount with "₽" in the locale's currency pattern; two fraction digits only when it has kopecks.
QString formatRubles(double amount, const AppStrings& strings = AppStrings::current());
// A finite decimal number, or none ("1500.5", "-3"; not "1e3", "inf", "", "12a").
std::optional<double> readDecimal(const QString& text);

}  // namespace orvel::organiser
