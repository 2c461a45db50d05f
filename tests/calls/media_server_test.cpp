// The test media server's signalling seen from a plain WebSocket client: who may join, what a
// joined participant is told, and how the room administration and a crash end its connection.
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QUrl>
#include <QWebSocket>
#include <gtest/gtest.h>
#include <map>
#include <optional>

#include "support/FakeTime.h"
#include "support/MediaServer.h"

using orvel::test::MediaServer;
using orvel::test::spinUntil;

namespace {

// The top-level fields of a protobuf message: varints and length-delimited bytes, by number.
struct Fields {
    // Both maps keep one value per field number. decode assigns by key, so when a number repeats
    // the last value wins.
    std::map<int, quint64> varints;
    std::map<int, QByteArray> bytes;
};

// Reads a base-128 varint starting at `at` and moves `at` past the bytes it used, so the caller
// continues right behind it. The lowest seven bits come first: the bytes AC 02 give 0x2C | 2 << 7
// = 44 + 256 = 300. The result is empty when the data ends while the high bit still promises
// another byte.
std::optional<quint64> readVarint(const QByteArray& data, qsizetype& at) {
    quint64 value = 0;
    // Shifts run 0, 7, up to 63, which allows ten bytes, the longest form of a 64-bit varint. A
    // longer run is malformed and falls through to nullopt.
    for (int shift = 0; at < data.size() && shift < 64; shift += 7) {
        const auto byte = static_cast<quint8>(data[at++]);
        // The widening has to happen before the shift, because an int could not hold bits moved by
        // 32 or more.
        value |= quint64(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) return value;
    }
    return std::nullopt;
}

// Splits one level of a message. Nested messages stay raw bytes and need another decode call.
// Empty input is a valid message with no fields, so it gives an empty Fields and not nullopt. A
// wire type other than 0 or 2 makes the whole message unreadable.
std::optional<Fields> decode(const QByteArray& data) {
    Fields fields;
    qsizetype at = 0;
    while (at < data.size()) {
        const auto tag = readVarint(data, at);
        if (!tag) return std::nullopt;
        // A tag packs the field number above three bits of wire type: 0x12 is 18, so the number is
        // 18 >> 3 = 2 and the type 18 & 7 = 2, length-delimited.
        const int number = int(*tag >> 3);
        if ((*tag & 7) == 0) {
            const auto value = readVarint(data, at);
            if (!value) return std::nullopt;
            fields.varints[number] = *value;
        } else if ((*tag & 7) == 2) {
            const auto length = readVarint(data, at);
            if (!length || at + qsizetype(*length) > data.size()) return std::nullopt;
            fields.bytes[number] = data.mid(at, qsizetype(*length));
            at += qsizetype(*length);
        } else {
            return std::nullopt;
        }
    }
    return fields;
}

// The inverse of readVarint. The do-while makes zero come out as one 00 byte, where a plain while
// would write nothing.
QByteArray varint(quint64 value) {
    QByteArray out;
    do {
        // The low bits are taken before the shift, so that the shifted value can then tell whether
        // a continuation bit is needed.
        const auto low = quint8(value & 0x7f);
        value >>= 7;
        out.append(char(value ? low | 0x80 : low));
    } while (value);
    return out;
}

// Writes tag, length and body. For field 16 the tag is 16 << 3 | 2 = 130, which itself takes two
// bytes, 82 01, hence the varint call for it.
QByteArray lengthDelimited(int number, const QByteArray& body) {
    return varint(quint64(number) << 3 | 2) + varint(body.size()) + body;
}

// SignalResponse fields, and the ones of the messages inside.
constexpr int kJoin = 1, kLeave = 8, kPongResp = 20;
// Field numbers are scoped to their message, so the same number 2 names a different field in each
// of these.
constexpr int kJoinParticipant = 2, kParticipantIdentity = 2, kLeaveReason = 2, kPongLastPing = 1;
// SignalRequest.ping_req and Ping.timestamp
constexpr int kPingReq = 16, kPingTimestamp = 1;
// DisconnectReason
constexpr quint64 kDuplicateIdentity = 2, kParticipantRemoved = 4, kRoomDeleted = 5;

// The status line's code of a WebSocket upgrade of `path` with the token as a bearer.
int upgradeStatus(const MediaServer& server, const QString& path, const QString& token) {
    // Speaks HTTP over a bare TCP socket so that the exact status code can be read. Returns -1
    // when no connection was made and 0 when no number could be read from the answer, so neither
    // can be mistaken for a status.
    const QUrl url(server.url());
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port()));
    if (!socket.waitForConnected(10000)) return -1;
    QByteArray request = "GET " + path.toLatin1() + " HTTP/1.1\r\nHost: " + url.authority().toLatin1() +
                         "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
    // An empty token leaves the header out altogether, which the query-token and no-token cases
    // rely on.
    if (!token.isEmpty()) request += "Authorization: Bearer " + token.toLatin1() + "\r\n";
    // The extra line break closes the header block; without it the request would be incomplete.
    socket.write(request + "\r\n");
    QByteArray answer;
    spinUntil(
        [&] {
            // The status line may arrive in pieces, so the answer is accumulated until its line
            // break, the end of the connection or the timeout.
            answer += socket.readAll();
            return answer.contains("\r\n") || socket.state() != QAbstractSocket::ConnectedState;
        },
        10000);
    const QList<QByteArray> words = answer.left(answer.indexOf("\r\n")).split(' ');
    return words.size() >= 2 ? words[1].toInt() : 0;
}

// A participant's signalling connection, keeping what the server sent.
struct Client {
    QWebSocket socket;
    // Never cleared, so awaitField also finds a message that arrived before it was called.
    QList<QByteArray> messages;
    bool closed = false;

    // The handlers are connected before open, so nothing the server sends early is missed. They
    // capture this, so the Client has to stay at its address.
    Client(const MediaServer& server, const QString& token) {
        QObject::connect(&socket, &QWebSocket::binaryMessageReceived, [this](const QByteArray& m) { messages << m; });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
        QNetworkRequest request(QUrl(server.url() + QStringLiteral("/rtc?protocol=17")));
        request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        socket.open(request);
    }
    // The first message the server sent with the field, decoded.
    std::optional<Fields> awaitField(int number) {
        // Rescans the whole list on each poll. The messages are searched before `closed` is looked
        // at, so a message that came just ahead of the disconnect is still found, and a closed
        // connection ends the wait early. An empty result can mean timeout, close or an unreadable
        // body.
        std::optional<Fields> found;
        spinUntil(
            [&] {
                for (const QByteArray& message : messages) {
                    const auto fields = decode(message);
                    if (fields && fields->bytes.count(number)) {
                        found = decode(fields->bytes.at(number));
                        return true;
                    }
                }
                return closed;
            },
            15000);
        return found;
    }
};

// expiresIn is in seconds from now; a negative value gives a token that has already expired.
QJsonObject claims(const MediaServer& server, qint64 expiresIn, const QJsonObject& video) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    return {{"iss", server.apiKey()}, {"sub", "ann"}, {"exp", now + expiresIn}, {"video", video}};
}

// The refused tokens depart from a valid one in one respect each, so a 401 points at that respect.
// The 404 case carries a valid token, so there the path alone decides.
TEST(MediaServer, UpgradeIsAnsweredByTheToken) {
    MediaServer server;
    ORVEL_REQUIRE_MEDIA_SERVER(server);
    const QJsonObject join{{"room", "r"}, {"roomJoin", true}};
    QJsonObject otherKey = claims(server, 600, join);
    // Signed later with the real secret, so the issuer is what is wrong here and not the
    // signature.
    otherKey["iss"] = "someone-else";
    // Built by hand as header, payload and an empty signature after the last dot, in unpadded
    // base64url as JWT requires.
    const QByteArray unsignedToken = QByteArray(R"({"alg":"none","typ":"JWT"})")
                                         .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) +
                                     '.' +
                                     QJsonDocument(claims(server, 600, join))
                                         .toJson(QJsonDocument::Compact)
                                         .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) +
                                     '.';
    const struct {
        const char* name;
        QString path;
        QString token;
        int status;
    } cases[] = {
        {"a valid token", "/rtc", server.token("r", "ann"), 101},
        {"the token in the query", "/rtc?access_token=" + server.token("r", "ann"), {}, 101},
        {"no token", "/rtc", {}, 401},
        {"another secret", "/rtc", MediaServer::signToken(claims(server, 600, join), "not the secret"), 401},
        {"another key", "/rtc", MediaServer::signToken(otherKey, server.apiSecret()), 401},
        {"an expired token", "/rtc", MediaServer::signToken(claims(server, -5, join), server.apiSecret()), 401},
        {"no join grant", "/rtc", MediaServer::signToken(claims(server, 600, {{"room", "r"}}), server.apiSecret()),
         401},
        {"no room", "/rtc", MediaServer::signToken(claims(server, 600, {{"roomJoin", true}}), server.apiSecret()), 401},
        {"an unsigned token", "/rtc", QString::fromLatin1(unsignedToken), 401},
        {"the single connection path", "/rtc/v1", server.token("r", "ann"), 404},
    };
    for (const auto& c : cases) EXPECT_EQ(upgradeStatus(server, c.path, c.token), c.status) << c.name;
}

TEST(MediaServer, JoinNamesTheParticipantAndPingsAreAnswered) {
    MediaServer server;
    ORVEL_REQUIRE_MEDIA_SERVER(server);
    Client ann(server, server.token("room-1", "ann"));
    const auto join = ann.awaitField(kJoin);
    ASSERT_TRUE(join.has_value());
    ASSERT_TRUE(join->bytes.count(kJoinParticipant));
    // Not const, because operator[] on the map below may insert. A missing identity then reads as
    // empty bytes and fails the comparison.
    auto participant = decode(join->bytes.at(kJoinParticipant));
    ASSERT_TRUE(participant.has_value());
    EXPECT_EQ(participant->bytes[kParticipantIdentity], "ann");

    Client bob(server, server.token("room-1", "bob"));
    // Bob's join is awaited before the listing, otherwise the room could still hold Ann alone.
    ASSERT_TRUE(bob.awaitField(kJoin).has_value());
    const QJsonArray listed = server.participants("room-1");
    QStringList identities;
    for (const auto& p : listed) identities << p.toObject().value("identity").toString();
    identities.sort();
    EXPECT_EQ(identities, QStringList({"ann", "bob"}));

    // The inner bytes are the tag 1 << 3 = 8 with wire type 0, then the timestamp. The pong has to
    // carry the same number back.
    ann.socket.sendBinaryMessage(lengthDelimited(kPingReq, varint(kPingTimestamp << 3) + varint(1234567)));
    auto pong = ann.awaitField(kPongResp);
    ASSERT_TRUE(pong.has_value());
    EXPECT_EQ(pong->varints[kPongLastPing], 1234567u);
}

TEST(MediaServer, AdministrationEndsParticipantsWithItsReason) {
    const struct {
        const char* name;
        bool (*act)(MediaServer&);
        quint64 reason;
    } cases[] = {
        {"room deleted", [](MediaServer& s) { return s.deleteRoom("room-1"); }, kRoomDeleted},
        {"participant removed", [](MediaServer& s) { return s.removeParticipant("room-1", "ann"); },
         kParticipantRemoved},
    };
    for (const auto& c : cases) {
        // A fresh server per case, since both cases use the same room and identity and the first
        // one ends them.
        MediaServer server;
        ORVEL_REQUIRE_MEDIA_SERVER(server);
        Client ann(server, server.token("room-1", "ann"));
        ASSERT_TRUE(ann.awaitField(kJoin).has_value()) << c.name;
        ASSERT_TRUE(c.act(server)) << c.name;
        auto leave = ann.awaitField(kLeave);
        ASSERT_TRUE(leave.has_value()) << c.name;
        EXPECT_EQ(leave->varints[kLeaveReason], c.reason) << c.name;
        // The leave message and the closing of the socket are separate events, so the close is
        // awaited on its own.
        EXPECT_TRUE(spinUntil([&] { return ann.closed; }, 15000)) << c.name;
    }
    MediaServer server;
    ORVEL_REQUIRE_MEDIA_SERVER(server);
    // No room exists on this new server. The false shows that the true asserted in the loop
    // depends on there being someone to act on.
    EXPECT_FALSE(server.removeParticipant("room-1", "nobody"));
}

TEST(MediaServer, SecondJoinOfAnIdentityEndsTheFirst) {
    MediaServer server;
    ORVEL_REQUIRE_MEDIA_SERVER(server);
    Client first(server, server.token("room-1", "ann"));
    ASSERT_TRUE(first.awaitField(kJoin).has_value());
    Client second(server, server.token("room-1", "ann"));
    ASSERT_TRUE(second.awaitField(kJoin).has_value());
    auto leave = first.awaitField(kLeave);
    ASSERT_TRUE(leave.has_value());
    EXPECT_EQ(leave->varints[kLeaveReason], kDuplicateIdentity);
    // The replaced connection must not stay listed beside its successor.
    EXPECT_EQ(server.participants("room-1").size(), 1);
    EXPECT_FALSE(second.closed);
}

TEST(MediaServer, KilledServerDropsConnectionsWithoutLeave) {
    MediaServer server;
    ORVEL_REQUIRE_MEDIA_SERVER(server);
    Client ann(server, server.token("room-1", "ann"));
    ASSERT_TRUE(ann.awaitField(kJoin).has_value());
    // Messages up to here belong to the normal join; those added after the kill are what the loop
    // examines.
    const qsizetype before = ann.messages.size();
    server.kill();
    ASSERT_TRUE(spinUntil([&] { return ann.closed; }, 15000));
    for (qsizetype i = before; i < ann.messages.size(); ++i) {
        const auto fields = decode(ann.messages[i]);
        EXPECT_FALSE(fields && fields->bytes.count(kLeave)) << "a leave was sent";
    }
}

}  // namespace
