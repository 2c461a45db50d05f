#pragma once

#include <QMap>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace orvel::shell {

// Where a tapped notification leads, or none when the tap is ignored.
std::optional<QString> routeForNotification(const QVariantMap& payload);

// 1 to 128 characters of ASCII letters, digits, ":", "_", "-" and ".".
bool isValidConversationId(const QString& id);

// Same number of entries and every key of `a` with the same value in `b`.
bool mapsEqual(const QMap<QString, QString>& a, const QMap<QString, QString>& b);

}  // namespace orvel::shell
