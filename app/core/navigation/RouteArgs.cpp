/*
 * Builds and reads the app's route strings. callRoute and callRouteArgs are two ends of one
 * format, so a parameter changed in one must change in the other; Location does the splitting and
 * decoding between them.
 */
#include "core/navigation/RouteArgs.h"

#include <QRegularExpression>
#include <QUrl>

namespace orvel {

QString chatRoutePath(const QString& chatId) { return QStringLiteral("/chat/") + encodeUriComponent(chatId); }

std::optional<QString> linkTokenFromUri(const QString& location) {
    static const QRegularExpression tokenPattern(QStringLiteral("^[A-Za-z0-9_\\-]{16,128}$"));
    const QString text = location.trimmed();
    if (!QUrl(text, QUrl::StrictMode).isValid()) return std::nullopt;
    const Location parts = parseLocation(text);
    // parseLocation leaves a scheme and host in the path, so testing only the ending accepts a
    // bare "/link" as well as a full URL.
    if (!parts.path.endsWith(QLatin1String("/link"))) return std::nullopt;
    if (!parts.fragment || parts.fragment->isEmpty()) return std::nullopt;
    if (!tokenPattern.match(*parts.fragment).hasMatch()) return std::nullopt;
    return *parts.fragment;
}

QString callRoute(const CallRoute& route) {
    QStringList query;
    auto add = [&query](const char* key, const QString& value) {
        // Escaping keeps the format's own characters out of values: "&" becomes "%26", and "+"
        // becomes "%2B", which would otherwise be read back as a space.
        query << QString::fromLatin1(key) + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    if (route.chat) add("chat", *route.chat);
    if (route.video) query << QStringLiteral("video=1");
    if (route.incoming) query << QStringLiteral("in=1");
    if (route.members) add("m", route.members->join(QLatin1Char(',')));
    if (route.title) add("title", *route.title);
    QString path = QStringLiteral("/call/") + encodeUriComponent(route.peer);
    if (!query.isEmpty()) path += QLatin1Char('?') + query.join(QLatin1Char('&'));
    return path;
}

CallRouteArgs callRouteArgs(const QString& peer, const Location& location) {
    CallRouteArgs args;
    args.peer = peer;
    args.chat = location.queryValue(QStringLiteral("chat"));
    // Only the exact value "1" counts; a missing parameter or "true" gives false.
    args.video = location.queryValue(QStringLiteral("video")) == QStringLiteral("1");
    args.incoming = location.queryValue(QStringLiteral("in")) == QStringLiteral("1");
    // "m=" gives an empty list, while no "m" at all leaves members unset, so the two cases survive
    // a round trip.
    if (const auto m = location.queryValue(QStringLiteral("m"))) {
        QStringList members;
        for (const QString& piece : m->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // Further ids are dropped without an error: of 60, the first 50 are kept.
            if (members.size() == CallRouteArgs::kMaxCallMembers) break;
            members.append(piece);
        }
        args.members = members;
    }
    args.title = location.queryValue(QStringLiteral("title"));
    return args;
}

QVariantMap CallRouteArgs::toVariantMap() const {
    QVariantMap map;
    map.insert(QStringLiteral("peer"), peer);
    // An absent option is stored as a null QVariant, so the map has the same six keys for every
    // call.
    map.insert(QStringLiteral("chat"), chat ? QVariant(*chat) : QVariant());
    map.insert(QStringLiteral("video"), video);
    map.insert(QStringLiteral("incoming"), incoming);
    map.insert(QStringLiteral("members"), members ? QVariant(*members) : QVariant());
    map.insert(QStringLiteral("title"), title ? QVariant(*title) : QVariant());
    return map;
}

}  // namespace orvel
