#pragma once

#include <QString>

#include "core/text/AppStrings.h"

namespace orvel {

// The notice for a feature that is not in this edition yet, in the language of the given table.
QString comingSoonText(const QString& feature, const AppStrings& strings = AppStrings::current());
// The same for a button's label, quoted.
QString comingSoonQuotedText(const QString& label, const AppStrings& strings = AppStrings::current());

}  // namespace orvel
