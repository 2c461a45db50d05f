#pragma once

#include <QString>

namespace orvel::shell {

// The title a screen that is not built yet shows: its tab's or row's own name, or none.
QString placeholderTitle(const QString& screen);
// "Этот раздел появится позже" in the current language.
QString placeholderBody();
// The back link of a placeholder pushed over another page.
QString placeholderBack();

}  // namespace orvel::shell
