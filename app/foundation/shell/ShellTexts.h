#pragma once

#include <QString>

namespace orvel {

// The shell's own visible texts by key ("search", "offlineTitle", "offlineBody", "offlineRetry");
// an unknown key gives an empty text.
QString shellText(const QString& key, bool english);

}  // namespace orvel
