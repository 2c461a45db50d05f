#pragma once

#include <QString>

namespace orvel {

// The first `limit` UTF-16 code units of `text` (the whole text when it is not longer), one unit fewer
// when the cut would split a surrogate pair, so a character is never cut in half.
QString cutWhole(const QString& text, qsizetype limit);

}  // namespace orvel
