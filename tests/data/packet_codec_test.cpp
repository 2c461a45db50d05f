/*
 * Checks that a text is encoded as the four bytes ORV2 followed by its UTF-8 form, and which byte
 * sequences the decoder takes back or refuses. One test goes from text to packet and back; the
 * other runs a table of hand-built packets and compares either the decoded text or the message
 * carried by the thrown FormatError.
 */
#include <gtest/gtest.h>

#include "data/packet/PacketCodec.h"

namespace orvel::data {
namespace {

QByteArray bytes(std::initializer_list<unsigned char> list) {
    QByteArray out;
    for (unsigned char c : list) out.append(static_cast<char>(c));
    return out;
}

// The size is counted in UTF-8 bytes and not in QString units: the 22 characters here include 9
// Cyrillic letters of two bytes each, so the text takes 31 bytes and the packet 35.
TEST(PacketCodec, EncodesMagicThenUtf8) {
    const PacketCodec codec;
    const QString text = QStringLiteral(R"({"text":"Привет, мир"})");
    const QByteArray packet = codec.encodePacket(text);
    EXPECT_EQ(packet.size(), text.toUtf8().size() + 4);
    EXPECT_TRUE(packet.startsWith("ORV2"));
    EXPECT_EQ(codec.decodePacket(packet), text);
    EXPECT_EQ(codec.encodePacket(QString()), QByteArray("ORV2"));
}

struct DecodeCase {
    const char* name;
    QByteArray packet;
    std::optional<QString> text;  // none: fails
    const char* error = "";
};

TEST(PacketCodec, DecodeTable) {
    const PacketCodec codec;
    const DecodeCase cases[] = {
        {"magic only", "ORV2", QString()},
        {"older magic", "ORV0{\"a\":1}", QStringLiteral("{\"a\":1}")},
        {"other fourth byte", "ORV1{}", std::nullopt, "Пакет не в формате ORV2"},
        {"lower case magic", "orv2{}", std::nullopt, "Пакет не в формате ORV2"},
        {"three magic letters", "ORV", std::nullopt, "Пакет не в формате ORV2"},
        {"empty", "", std::nullopt, "Пакет не в формате ORV2"},
        {"bom kept", QByteArray("ORV2") + bytes({0xEF, 0xBB, 0xBF}) + "x", QString(QChar(0xFEFF)) + "x"},
        {"four-byte letter", QByteArray("ORV2") + bytes({0xF0, 0x9F, 0xA6, 0xA2}),
         QString::fromUtf8("\xF0\x9F\xA6\xA2")},
        {"lone continuation", QByteArray("ORV2") + bytes({0x80}), std::nullopt, "malformed UTF-8 in packet"},
        {"overlong slash", QByteArray("ORV2") + bytes({0xC0, 0xAF}), std::nullopt, "malformed UTF-8 in packet"},
        {"surrogate", QByteArray("ORV2") + bytes({0xED, 0xA0, 0x80}), std::nullopt, "malformed UTF-8 in packet"},
        {"truncated at end", QByteArray("ORV2a") + bytes({0xE2, 0x82}), std::nullopt, "malformed UTF-8 in packet"},
        {"above U+10FFFF", QByteArray("ORV2") + bytes({0xF4, 0x90, 0x80, 0x80}), std::nullopt,
         "malformed UTF-8 in packet"},
        {"invalid byte", QByteArray("ORV2") + bytes({0xFF}), std::nullopt, "malformed UTF-8 in packet"},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An optional that holds a null QString still means success, so the magic-only row expects
        // empty text and not an error.
        if (c.text) {
            EXPECT_EQ(codec.decodePacket(c.packet), *c.text);
            continue;
        }
        try {
            codec.decodePacket(c.packet);
            // ADD_FAILURE does not leave the function, so the rows after a wrongly accepted packet
            // are still checked.
            ADD_FAILURE() << "decoded";
        } catch (const FormatError& e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.error));
        }
    }
}

}  // namespace
}  // namespace orvel::data
