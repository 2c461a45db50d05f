/*
 * Checks the pure rules that turn a notification payload into an app location, decide whether a
 * conversation id may be used in a path, and compare token maps. The route table is the core:
 * nullopt means the notification is ignored, while a known kind with an unusable conversation id
 * still falls back to the chat list.
 */
#include <gtest/gtest.h>

#include "support/QtPrinters.h"

#include "shell/notifications/NotificationRoutes.h"

namespace orvel::shell {
namespace {

TEST(NotificationRoutes, FirstMatchingRowWins) {
    // The prefix takes 3 characters, so 125 more make exactly 128, the longest id accepted. One
    // more character gives 129, and that row falls back to /chats.
    const QString id128 = "dm:" + QString(125, 'a');
    const QString id129 = id128 + "b";
    struct Case {
        QVariantMap payload;
        std::optional<QString> route;
    };
    // The env check comes before kind: "work" blocks even a call, while "home", a missing env or
    // one that is not a string lets it through. Kinds are case-sensitive, so "Call" is unknown.
    // The id sys:bookings goes to the bookings page, not to a chat.
    const Case cases[] = {
        {{{"env", "work"}, {"kind", "call"}}, std::nullopt},
        {{{"env", "home"}, {"kind", "call"}}, "/calls"},
        {{{"kind", "call"}}, "/calls"},
        {{{"kind", "booking_update"}}, "/bookings"},
        {{{"kind", "booking_reminder"}}, "/bookings"},
        {{{"kind", "reminder"}, {"kind_of", "plan"}}, "/day"},
        {{{"kind", "reminder"}, {"kind_of", "pill"}}, "/health"},
        {{{"kind", "reminder"}}, "/health"},
        {{{"kind", "message"}, {"conversation_id", "dm:u1:u2"}}, "/chat/dm%3Au1%3Au2"},
        {{{"kind", "sos"}, {"conversation_id", "sys:bookings"}}, "/bookings"},
        {{{"kind", "message"}, {"conversation_id", id128}}, "/chat/dm%3A" + QString(125, 'a')},
        {{{"kind", "message"}, {"conversation_id", id129}}, "/chats"},
        {{{"kind", "message"}, {"conversation_id", "a b"}}, "/chats"},
        {{{"kind", "message"}, {"conversation_id", "a/b"}}, "/chats"},
        {{{"kind", "message"}, {"conversation_id", ""}}, "/chats"},
        {{{"kind", "message"}, {"conversation_id", 42}}, "/chats"},
        {{{"kind", "sos"}}, "/chats"},
        {{{"kind", "waitlist_ready"}}, "/"},
        {{{"kind", "Call"}}, std::nullopt},
        {{{"kind", "promo"}}, std::nullopt},
        {{{"kind", 3}}, std::nullopt},
        {{{"kind", QVariant()}}, std::nullopt},
        {{}, std::nullopt},
        {{{"env", QVariant(true)}, {"kind", "call"}}, "/calls"},
    };
    for (const Case& c : cases) {
        // A map has no useful string form of its own, so the keys are added to help tell the rows
        // apart.
        SCOPED_TRACE(QVariant(c.payload).toString().toStdString() + " " +
                     QStringList(c.payload.keys()).join(',').toStdString());
        EXPECT_EQ(routeForNotification(c.payload), c.route);
    }
}

TEST(NotificationRoutes, ConversationIdsAndTokenMaps) {
    for (const char* good : {"a", "dm:a:b", "sys:bookings", "grp_1-2.x", "orvel"})
        EXPECT_TRUE(isValidConversationId(good)) << good;
    // An id with a percent sign is refused, so one that is already encoded can't be encoded a
    // second time. Spaces, slashes, question marks, hashes and Cyrillic letters are refused too.
    for (const char* bad : {"", "a b", "a/b", "тест", "a?b", "a#b", "a%3A"})
        EXPECT_FALSE(isValidConversationId(bad)) << bad;
    EXPECT_TRUE(isValidConversationId(QString(128, 'x')));
    EXPECT_FALSE(isValidConversationId(QString(129, 'x')));

    const QMap<QString, QString> a{{"fcm", "t1"}, {"apns", "t2"}};
    EXPECT_TRUE(mapsEqual(a, QMap<QString, QString>{{"apns", "t2"}, {"fcm", "t1"}}));
    EXPECT_FALSE(mapsEqual(a, QMap<QString, QString>{{"fcm", "t1"}}));
    EXPECT_FALSE(mapsEqual(a, QMap<QString, QString>{{"fcm", "t1"}, {"apns", "t3"}}));
    // Equal sizes are not enough: here the value t2 is present, but under another key.
    EXPECT_FALSE(mapsEqual(a, QMap<QString, QString>{{"fcm", "t1"}, {"other", "t2"}}));
    EXPECT_TRUE(mapsEqual({}, {}));
}

}  // namespace
}  // namespace orvel::shell
