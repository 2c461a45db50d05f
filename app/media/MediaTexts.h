#pragma once

#include <QString>

#include "core/text/AppStrings.h"

namespace orvel::media {

inline bool englishTexts() { return AppStrings::current().language() == TextLanguage::En; }
// The Russian or the English text, by the app's language.
inline QString ruEn(const char* ru, const char* en) { return QString::fromUtf8(englishTexts() ? en : ru); }

}  // namespace orvel::media
