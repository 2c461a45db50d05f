#pragma once

#include <QString>
#include <QVariantMap>

namespace orvel {

// The shell's own visible texts in the current language, by key ("search", "offlineTitle", "offlineBody", "offlineRetry");
// an unknown key gives an empty text.
QString shellText(const QString& key);
// Every shell text by key.
QVariantMap shellTexts();

}  // namespace orvel
