#pragma once

#include "core/text/AppStrings.h"

// The Russian and English text tables, as the text tests read them.
inline const orvel::AppStrings& ru = orvel::AppStrings::russian();
inline const orvel::AppStrings& en = orvel::AppStrings::english();
