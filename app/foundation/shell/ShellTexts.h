#pragma once

#include <QString>

namespace orvel {

// The shell's own visible texts in the current language, by key ("search", "offlineTitle", "offlineBody", "offlineRetry");
// an unknown key gives an empty text.
QString shellText(const QString& key);

}  // namespace orvel
