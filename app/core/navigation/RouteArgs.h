#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "core/navigation/Location.h"

namespace orvel {

// The id of the assistant's chat; it is never pinned, archived or deleted.
inline constexpr const char* kAssistantChatId = "orvel";

// "/chat/" and the id encoded as one URI component.
QString chatRoutePath(const QString& chatId);

// The device-link token carried as the fragment of a "/link" location, or none.
std::optional<QString> linkTokenFromUri(const QString& location);

struct CallRouteArgs {
    QString peer;
    std::optional<QString> chat;
    bool video = false;
    bool incoming = false;
    std::optional<QStringList> members;  // at most kMaxCallMembers
    std::optional<QString> title;

    static constexpr int kMaxCallMembers = 50;
    QVariantMap toVariantMap() const;
    friend bool operator==(const CallRouteArgs&, const CallRouteArgs&) = default;
};

// What a call route carries; each query parameter is written only when given.
struct CallRoute {
    QString peer;                        // the other user's id, or the group id
    std::optional<QString> chat;         // "chat": the conversation id
    bool video = false;                  // "video=1"
    bool incoming = false;               // "in=1"
    std::optional<QStringList> members;  // "m": joined with ","
    std::optional<QString> title;        // "title"
};

// "/call/" + the peer encoded as one URI component, then chat, video, in, m and title in that order.
QString callRoute(const CallRoute& route);

// The call screen's arguments from the decoded path parameter and the location's query.
CallRouteArgs callRouteArgs(const QString& peer, const Location& location);

}  // namespace orvel
