#pragma once

#include "core/text/AppStrings.h"

namespace orvel::test {

// Shows English texts while it lives, then Russian again.
struct EnglishTexts {
    EnglishTexts() { AppStrings::setCurrent(AppStrings::english()); }
    ~EnglishTexts() { AppStrings::setCurrent(AppStrings::russian()); }
    EnglishTexts(const EnglishTexts&) = delete;
    EnglishTexts& operator=(const EnglishTexts&) = delete;
};

}  // namespace orvel::test
