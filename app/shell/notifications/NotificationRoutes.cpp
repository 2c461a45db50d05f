/*
 * Turns the payload of a tapped notification into an in-app path, and compares two string maps.
 * routeForNotification reads each key through textOf, so a missing key and a value of another type
 * count the same. A chat path is built only from an id that isValidConversationId accepts.
 */
#include "shell/notifications/NotificationRoutes.h"

#include <QRegularExpression>

#include "core/navigation/RouteArgs.h"

namespace orvel::shell {

namespace {
// The text value of a key; values that are not text never match.
std::optional<QString> textOf(const QVariantMap& payload, const char* key) {
    const auto it = payload.constFind(QString::fromLatin1(key));
    if (it == payload.constEnd() || it->typeId() != QMetaType::QString) return std::nullopt;
    return it->toString();
}
}  // namespace

bool isValidConversationId(const QString& id) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9:_\\-.]+$"));
    // The length is tested first, so an id over 128 characters is refused without running the
    // pattern.
    return !id.isEmpty() && id.size() <= 128 && pattern.match(id).hasMatch();
}

std::optional<QString> routeForNotification(const QVariantMap& payload) {
    // A missing "env" compares unequal to the text, so such a payload goes on to the kind checks.
    if (textOf(payload, "env") == QStringLiteral("work")) return std::nullopt;
    const std::optional<QString> kind = textOf(payload, "kind");
    if (!kind) return std::nullopt;
    if (*kind == QLatin1String("booking_update") || *kind == QLatin1String("booking_reminder"))
        return QStringLiteral("/bookings");
    if (*kind == QLatin1String("call")) return QStringLiteral("/calls");
    if (*kind == QLatin1String("reminder"))
        return textOf(payload, "kind_of") == QStringLiteral("plan") ? QStringLiteral("/day")
                                                                    : QStringLiteral("/health");
    if (*kind == QLatin1String("message") || *kind == QLatin1String("sos")) {
        const std::optional<QString> id = textOf(payload, "conversation_id");
        // "sys:bookings" passes the id check because ":" is allowed, and only then is it told
        // apart from a chat. A missing or refused id still opens something: "a/b" leads to
        // "/chats".
        if (id && isValidConversationId(*id))
            return *id == QLatin1String("sys:bookings") ? QStringLiteral("/bookings") : chatRoutePath(*id);
        return QStringLiteral("/chats");
    }
    if (*kind == QLatin1String("waitlist_ready")) return QStringLiteral("/");
    return std::nullopt;
}

bool mapsEqual(const QMap<QString, QString>& a, const QMap<QString, QString>& b) {
    // Keys are unique in a QMap, so with equal sizes a one-way lookup is enough.
    if (a.size() != b.size()) return false;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const auto other = b.constFind(it.key());
        if (other == b.cend() || *other != it.value()) return false;
    }
    return true;
}

}  // namespace orvel::shell
