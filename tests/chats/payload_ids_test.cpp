/*
 * Checks the identifiers used for messages and direct chats. Random and clock-based ids share the
 * 36-character UUID layout, but only the random form sets version and variant bits. Direct chat
 * ids are built from two user ids in a fixed order, so both sides get the same id, and
 * peerOfDirectChat takes such an id apart again.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include "chats/payload/ChatIds.h"

namespace orvel::chats {
namespace {

TEST(ChatIds, TenThousandUuidsCarryVersionFourAndTheRfcVariant) {
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QSet<QString> seen;
    int versionNibbles[16] = {};
    for (int i = 0; i < 10000; ++i) {
        const QString id = newUuidV4();
        ASSERT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
        // Index 15 is the hex digit right after the version digit at index 14. Ten thousand ids
        // give about 625 hits per value, so an empty bucket means the bits are not random.
        ++versionNibbles[QString(id[15]).toInt(nullptr, 16)];
    }
    EXPECT_EQ(seen.size(), 10000);
    // The bits outside version and variant stay random: every value shows up after the version digit.
    for (int n = 0; n < 16; ++n) EXPECT_GT(versionNibbles[n], 0) << n;
}

TEST(ChatIds, UuidFormZeroPadsAndMasksOnlyTheFixedBits) {
    std::array<std::uint8_t, 16> zeros{};
    EXPECT_EQ(uuidV4FromBytes(zeros), QStringLiteral("00000000-0000-4000-8000-000000000000"));
    std::array<std::uint8_t, 16> ones;
    ones.fill(0xFF);
    // Only six bits are forced: byte 6 goes from ff to 4f and byte 8 from ff to bf.
    EXPECT_EQ(uuidV4FromBytes(ones), QStringLiteral("ffffffff-ffff-4fff-bfff-ffffffffffff"));
}

TEST(ChatIds, ClockIdentifierIsTheMicrosecondsInUuidForm) {
    EXPECT_EQ(clockUuid(0x1234), QStringLiteral("00000000-0000-0000-0000-000000001234"));
    EXPECT_EQ(clockUuid(1'700'000'000'123'456), QStringLiteral("00000000-0000-0000-0006-0a2418202240"));
    const QString now = randomUuid();
    EXPECT_EQ(now.size(), 36);
    // These zeros hold while the microsecond count is below 2^52, which lasts into the 22nd
    // century.
    EXPECT_TRUE(now.startsWith(QStringLiteral("00000000-0000-0000-000"))) << now.toStdString();
}

TEST(ChatIds, DirectChatIdsAndTheirPeers) {
    EXPECT_EQ(directChatId(QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("dm:a:b"));
    EXPECT_EQ(directChatId(QStringLiteral("b"), QStringLiteral("a")), QStringLiteral("dm:a:b"));
    // "Z" is 0x5A and "a" is 0x61, so code unit order puts "Z" first, whatever the locale.
    EXPECT_EQ(directChatId(QStringLiteral("Z"), QStringLiteral("a")), QStringLiteral("dm:Z:a")) << "UTF-16 order";
    EXPECT_EQ(directChatId(QStringLiteral("me"), QStringLiteral("me")), QStringLiteral("dm:me:me"));

    struct Case {
        const char* conversation;
        const char* own;
        std::optional<QString> peer;
    };
    // An id has a peer only with the "dm" prefix, exactly two users and the own id among them. In
    // a chat with oneself the peer is the own id.
    const Case cases[] = {
        {"dm:a:b", "a", QStringLiteral("b")}, {"dm:a:b", "b", QStringLiteral("a")}, {"dm:a:b", "c", std::nullopt},
        {"dm:a:b:c", "a", std::nullopt},      {"sys:bookings", "a", std::nullopt},  {"gm:a:b", "a", std::nullopt},
        {"dm:a", "a", std::nullopt},          {"dm:a:a", "a", QStringLiteral("a")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conversation);
        EXPECT_EQ(peerOfDirectChat(QString::fromUtf8(c.conversation), QString::fromUtf8(c.own)), c.peer);
    }
}

}  // namespace
}  // namespace orvel::chats
