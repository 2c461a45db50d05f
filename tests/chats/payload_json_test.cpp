/*
 * Checks message payloads on their way to and from JSON and packet bytes. payloadToJson writes a
 * payload, parsePayload reads text back, and parsePayloadUtf8 reads the body that PacketCodec
 * takes out of a packet. The readers differ in how they treat bad input: most of it gives no
 * payload, a caption of the wrong type throws, and the queued-packet readers return nothing in
 * either case. The last test covers the preview line shown for an attachment.
 */
#include <gtest/gtest.h>

#include "ChatTestSupport.h"
#include "chats/payload/AttachmentPreview.h"
#include "chats/payload/MessagePayload.h"
#include "chats/payload/PacketReaders.h"
#include "data/packet/PacketCodec.h"

namespace orvel::chats {

using data::Attachment;
using data::PacketCodec;
using data::PrivateMediaOptions;

namespace {

// Compact and in the writer's key order, so the same text serves both as input and as expected
// output.
const char* kFile = R"({"id":"0123abcd-ef","name":"cat.jpg","size":2048,"mime":"image/jpeg","kind":"photo"})";

// Turns a parse result into text, so that one string comparison covers the kind, the fields and
// the lack of a payload. "none" cannot be mistaken for a payload, as those are written as JSON
// objects.
std::string described(const std::optional<MessagePayload>& payload) {
    if (!payload) return "none";
    return payloadToJson(*payload).toStdString();
}

TEST(PayloadJson, WritesEachKindWithItsKeysInOrder) {
    FilePayload privateFile{test::photoAttachment(), QStringLiteral("смотри")};
    // The options go inside the file object under "private", while the caption stands beside
    // "file". Flags left at their defaults are not written, nor is an empty caption.
    privateFile.attachment.privateOptions = PrivateMediaOptions{.viewOnce = true, .noCopy = true};
    const struct {
        MessagePayload payload;
        const char* json;
    } cases[] = {
        {TextPayload{QString()}, R"({"text":{"body":""}})"},
        {TextPayload{QStringLiteral("Привет \"мир\"")}, R"({"text":{"body":"Привет \"мир\""}})"},
        {FilePayload{test::photoAttachment(), QString()},
         R"({"file":{"id":"0123abcd-ef","name":"cat.jpg","size":2048,"mime":"image/jpeg","kind":"photo"}})"},
        {privateFile, R"({"file":{"id":"0123abcd-ef","name":"cat.jpg","size":2048,"mime":"image/jpeg","kind":"photo",)"
                      R"("private":{"view_once":true,"no_copy":true}},"caption":"смотри"})"},
        {ReceiptPayload{ReceiptKind::read, {QStringLiteral("b"), QStringLiteral("a")}},
         R"({"receipt":{"type":"read","msg_ids":["b","a"]}})"},
        {ReceiptPayload{ReceiptKind::delivered, {}}, R"({"receipt":{"type":"delivered","msg_ids":[]}})"},
        {SignalPayload{PayloadJson::parse(R"({"z":1,"a":{"y":[true,null]}})")},
         R"({"signal":{"z":1,"a":{"y":[true,null]}}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const QString json = payloadToJson(c.payload);
        // The exact text is compared, so a change in key order or spacing fails here even if the
        // JSON means the same. The signal case has "z" before "a" to show that its keys are not
        // sorted.
        EXPECT_EQ(json.toStdString(), c.json);
        const std::optional<MessagePayload> back = parsePayload(json);
        // Stops this test before the dereference below if nothing was read.
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, c.payload) << "reads back as written";
    }
}

TEST(PayloadJson, TolerantReaderTriesTheKindsInOrder) {
    const std::string file = kFile;
    // A kind whose value has the wrong shape is passed over and the next one is tried: "text":5
    // falls through to the signal. A file object with missing fields is different and ends the
    // search with none, although a valid receipt follows. In a receipt, ids that are not strings
    // are dropped, so ["a",7,"b",null] reads as a and b. The deeply nested inputs must give none
    // without exhausting the stack.
    const struct {
        std::string input;
        std::string read;  // the payload as written back, or "none"
    } cases[] = {
        {"not json", "none"},
        {"[1,2]", "none"},
        {"\"text\"", "none"},
        {"{}", "none"},
        {R"({"text":{"body":"hi"},"signal":{"t":"x"}})", R"({"text":{"body":"hi"}})"},
        {R"({"text":5,"signal":{"t":"x"}})", R"({"signal":{"t":"x"}})"},
        {R"({"text":{"body":null},"receipt":{"type":"read","msg_ids":["a"]}})",
         R"({"receipt":{"type":"read","msg_ids":["a"]}})"},
        {R"({"text":{},"file":)" + file + "}", R"({"file":)" + std::string(kFile) + "}"},
        {R"({"file":)" + file + R"(,"caption":null})", R"({"file":)" + std::string(kFile) + "}"},
        {R"({"file":)" + file + R"(,"caption":"c"})", R"({"file":)" + std::string(kFile) + R"(,"caption":"c"})"},
        {R"({"file":{"id":"abc","name":"x","size":1},"signal":{"t":"x"},"receipt":{"type":"read","msg_ids":[]}})",
         "none"},
        {R"({"file":5,"signal":{"t":"x"}})", R"({"signal":{"t":"x"}})"},
        {R"({"signal":[1],"receipt":{"type":"delivered","msg_ids":["m"]}})",
         R"({"receipt":{"type":"delivered","msg_ids":["m"]}})"},
        {R"({"receipt":{"type":"seen","msg_ids":["a"]}})", "none"},
        {R"({"receipt":{"type":"read","msg_ids":["a",7,"b",null]}})",
         R"({"receipt":{"type":"read","msg_ids":["a","b"]}})"},
        {R"({"receipt":{"type":"read","msg_ids":"a"}})", "none"},
        {R"({"receipt":{"type":1,"msg_ids":[]}})", "none"},
        {R"({"receipt":{"msg_ids":[]}})", "none"},
        {R"({"receipt":[]})", "none"},
        {std::string(100000, '[') + std::string(100000, ']'), "none"},
        {R"({"signal":)" + std::string(5000, '[') + std::string(5000, ']') + "}", "none"},
    };
    for (const auto& c : cases) {
        // Cut short because the nested inputs run to 200,000 characters.
        SCOPED_TRACE(c.input.substr(0, 120));
        EXPECT_EQ(described(parsePayload(QString::fromStdString(c.input))), c.read);
    }
}

// Read straight from a packet's bytes, a payload reads as its strictly decoded text does, and
// malformed UTF-8 anywhere gives none.
TEST(PayloadJson, ReadFromTheArrivedBytesAsFromTheirStrictlyDecodedText) {
    // A leading byte order mark is accepted, and escaped surrogates are accepted only as a pair.
    // Bad bytes count even after the closing brace, so the whole body is checked and not just the
    // JSON value.
    const struct {
        QByteArray body;
        bool readable;
    } cases[] = {
        {R"({"text":{"body":"привет 😀"}})", true},
        {"\xEF\xBB\xBF"
         R"({"text":{"body":"bom"}})",
         true},
        {R"({"text":{"body":"\u00e9\ud83d\ude00"}})", true},
        {"{\"text\":{\"body\":\"\xC0\xAF\"}}", false},          // overlong
        {"{\"text\":{\"body\":\"\xED\xA0\x80\"}}", false},      // a surrogate
        {"{\"text\":{\"body\":\"\xF4\x90\x80\x80\"}}", false},  // above U+10FFFF
        {"{\"text\":{\"body\":\"\xE2\x82\"}}", false},          // truncated
        {"{\"text\":{\"body\":\"\x80\"}}", false},              // a lone continuation byte
        {"{\"text\":{\"body\":\"a\"}}\xC3\xA9", false},         // outside the JSON
        {"{\"text\":{\"body\":\"\\ud800\"}}", false},           // an escaped lone surrogate
    };
    const PacketCodec codec;
    for (const auto& c : cases) {
        // Shown in hex because some bodies are not valid UTF-8.
        SCOPED_TRACE(c.body.toHex().toStdString());
        const QByteArray packet = QByteArray(PacketCodec::kMagic) + c.body;
        const std::optional<MessagePayload> fromBytes = parsePayloadUtf8(codec.packetBody(packet));
        EXPECT_EQ(fromBytes.has_value(), c.readable);
        // The comparison with the decoded text applies only to readable bodies.
        if (!c.readable) continue;
        ASSERT_NO_THROW(codec.decodePacket(packet));
        // Both paths must yield the same payload, including for the body that starts with a byte
        // order mark.
        EXPECT_EQ(described(fromBytes), described(parsePayload(codec.decodePacket(packet))));
    }
    // The first input is shorter than the magic, and the second has a fourth byte that packetBody
    // does not accept.
    EXPECT_THROW(codec.packetBody("ORV"), data::FormatError);
    EXPECT_THROW(codec.packetBody("ORV1{}"), data::FormatError);
}

TEST(PayloadJson, ACaptionOfAnotherTypeIsAnErrorNotAnEmptyCaption) {
    // A null caption is not among these, since it reads as an empty one. Any other value that is
    // not a string must throw, even though the file itself is valid.
    for (const char* caption : {"7", "true", "{}", "[\"c\"]"}) {
        SCOPED_TRACE(caption);
        const QString input =
            QStringLiteral(R"({"file":%1,"caption":%2})").arg(QString::fromUtf8(kFile), QString::fromUtf8(caption));
        EXPECT_THROW(parsePayload(input), PayloadError);
    }
}

TEST(PayloadJson, APeersTextFarAboveTheSendingLimitIsCutWhenRead) {
    // Two lengths, just over 2 MiB and 20 MiB of characters, must end at the same size, so the
    // result does not depend on how far the text exceeds the limit.
    for (const qsizetype length : {qsizetype(2 * 1024 * 1024 + 5), qsizetype(20 * 1024 * 1024)}) {
        SCOPED_TRACE(length);
        const QString huge(length, QChar(u'x'));
        const auto read = parsePayload(payloadToJson(TextPayload{huge}));
        ASSERT_TRUE(read && std::holds_alternative<TextPayload>(*read));
        const QString body = std::get<TextPayload>(*read).body;
        EXPECT_EQ(body.size(), kMaxIncomingTextLength);
        // The ellipsis counts towards the limit, so one character less of the text itself is kept.
        EXPECT_EQ(body.back(), QChar(0x2026));
    }
    // Within the limit a text is kept whole; a cut never splits a surrogate pair.
    EXPECT_EQ(boundedIncomingText(QStringLiteral("hello")), QStringLiteral("hello"));
    // Six UTF-16 units, as the emoji takes two. With a limit of 4 the ellipsis leaves room for
    // three, which would end on the first half of the emoji, so that half goes too and "ab…"
    // remains.
    const QString pair = QStringLiteral("ab") + QString::fromUtf8("😀") + QStringLiteral("cd");
    EXPECT_EQ(boundedIncomingText(pair, 4), QStringLiteral("ab") + QChar(0x2026));
}

TEST(PacketReaders, MediaReferencesAndPrivateOptionsOfQueuedPackets) {
    const PacketCodec codec;
    FilePayload privateFile{test::photoAttachment(QStringLiteral("feedface00")), QString()};
    // Only the options set here may show up in the JSON; view_once and no_copy are left out, not
    // written as false.
    privateFile.attachment.privateOptions = PrivateMediaOptions{.ttlSeconds = 30, .noForward = true};
    const QByteArray privatePacket = codec.encodePacket(payloadToJson(privateFile));
    QByteArray olderMagic = privatePacket;
    // packetItems and packetPayloadOrNull look at the first three bytes only, unlike packetBody,
    // which refuses "ORV1". Changing one of them to match the other would break a test here.
    olderMagic[3] = '9';  // the fourth byte is not examined
    QByteArray badUtf8 = privatePacket;
    // A lead byte with nothing after it, placed behind complete JSON, makes the packet unreadable
    // as a whole.
    badUtf8.append("\xC3");
    // parsePayload throws on such a caption, but here the readers must turn that into an empty
    // result.
    const QByteArray numericCaption = QByteArray("ORV2") + QByteArray(R"({"file":)") + kFile + R"(,"caption":7})";

    const struct {
        const char* name;
        QByteArray packet;
        QStringList items;
        const char* options;  // JSON text or nullptr for none
    } cases[] = {
        {"private file", privatePacket, {QStringLiteral("feedface00")}, R"({"ttl_s":30,"no_forward":true})"},
        {"fourth byte ignored", olderMagic, {QStringLiteral("feedface00")}, R"({"ttl_s":30,"no_forward":true})"},
        {"plain file",
         codec.encodePacket(payloadToJson(FilePayload{test::photoAttachment(), QString()})),
         {QStringLiteral("0123abcd-ef")},
         nullptr},
        {"text", codec.encodePacket(payloadToJson(TextPayload{QStringLiteral("hi")})), {}, nullptr},
        {"three bytes", QByteArray("ORV"), {}, nullptr},
        {"wrong magic", QByteArray("ORX2") + privatePacket.mid(4), {}, nullptr},
        {"malformed UTF-8", badUtf8, {}, nullptr},
        {"numeric caption", numericCaption, {}, nullptr},
        {"empty", QByteArray(), {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The items are the ids of the media a packet refers to. A text, a damaged packet and an
        // empty one all give an empty list.
        EXPECT_EQ(packetItems(c.packet), c.items);
        // Options are present only for a file with private options, so the plain file has an item
        // but no options.
        const std::optional<PayloadJson> options = packetPayloadOrNull(c.packet);
        if (c.options) {
            ASSERT_TRUE(options);
            EXPECT_EQ(options->dump(), c.options);
        } else {
            EXPECT_FALSE(options);
        }
    }
    EXPECT_EQ(privateOptionsOf(payloadToJson(privateFile))->dump(), R"({"ttl_s":30,"no_forward":true})");
    // Truncated JSON gives none and does not throw.
    EXPECT_FALSE(privateOptionsOf(QStringLiteral("{\"file\":")));
    EXPECT_FALSE(privateOptionsOf(payloadToJson(TextPayload{QStringLiteral("x")})));
}

TEST(AttachmentPreview, LabelsFollowKindPrivacyCaptionAndLanguage) {
    auto withKind = [](const char* kind, std::optional<PrivateMediaOptions> options = std::nullopt) {
        Attachment a = test::photoAttachment();
        a.kind = QString::fromLatin1(kind);
        // Each case carries this name, which shows that only the "file" kind puts it in the label.
        a.name = QStringLiteral("отчёт.pdf");
        a.privateOptions = options;
        return a;
    };
    // View-once wins over a time limit: with both set, the 5 seconds are not mentioned. The
    // no-forward and no-copy flags add nothing. A caption is joined on after " · " and an empty
    // one leaves no trailing separator.
    const struct {
        Attachment attachment;
        const char* caption;
        const char* ru;
        const char* en;
    } cases[] = {
        {withKind("photo", PrivateMediaOptions{.viewOnce = true}), "кот", "Фото · 1 просмотр · кот",
         "Photo · 1 view · кот"},
        {withKind("video", PrivateMediaOptions{.ttlSeconds = 30}), "", "Видео · 30 с", "Video · 30 s"},
        {withKind("photo", PrivateMediaOptions{.viewOnce = true, .ttlSeconds = 5}), "", "Фото · 1 просмотр",
         "Photo · 1 view"},
        {withKind("photo", PrivateMediaOptions{.noForward = true, .noCopy = true}), "", "Фото", "Photo"},
        {withKind("voice"), "", "Голосовое", "Voice message"},
        {withKind("file"), "вот", "Файл: отчёт.pdf · вот", "File: отчёт.pdf · вот"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ru);
        {
            // The inner block ends this language scope before the English one begins, so the two
            // never overlap.
            test::LanguageScope ru(AppStrings::russian());
            EXPECT_EQ(attachmentPreview(c.attachment, QString::fromUtf8(c.caption)), QString::fromUtf8(c.ru));
        }
        test::LanguageScope en(AppStrings::english());
        EXPECT_EQ(attachmentPreview(c.attachment, QString::fromUtf8(c.caption)), QString::fromUtf8(c.en));
    }
}

}  // namespace
}  // namespace orvel::chats
