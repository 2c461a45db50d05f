/*
 * Pins the byte format of the message and method codecs against hand-written byte arrays and
 * checks that bad data is refused. One table of values and bytes drives both encoding and
 * decoding, so the two directions are held to fixed bytes and not merely to each other. Method
 * calls and reply envelopes are then checked as sequences of the same encoded values. The error
 * tests feed malformed bytes to the three decoders and look for a given text in the CodecError,
 * and the last test checks that the encoder refuses values of the kinds the decoder rejects.
 */
#include <gtest/gtest.h>

#include <limits>

#include "CodecBytes.h"
#include "orvel/engine/StandardCodec.h"

namespace orvel::engine {
namespace {

using test::B;
using test::repeated;

// Doubles travel as their eight IEEE 754 bytes, lowest byte first. 1.0 is 0x3ff0000000000000, so
// its two non-zero bytes, f0 and 3f, stand at the end.
const QByteArray kOne = B({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf0, 0x3f});         // 1.0
const QByteArray kMinusTwo = B({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xc0});    // -2.0
const QByteArray kHalf = B({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xe0, 0x3f});        // 0.5
const QByteArray kOneAndHalf = B({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf8, 0x3f});  // 1.5
const QByteArray kTwo = B({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40});         // 2.0

// Stands for alignment padding, and in the list cases also for a run of null elements, because a
// null is encoded as the single byte 0.
QByteArray pad(int n) { return QByteArray(n, '\0'); }

// Each null takes one byte, so the body of an encoded list of n nulls is n bytes long and the size
// prefix can be tested without large data.
EncodableList nulls(size_t n) { return EncodableList(n, EncodableValue()); }

// A value and the exact message it must become. The bytes are used both as the expected output of
// the encoder and as the input of the decoder, so a case must hold in both directions.
struct ByteCase {
    const char* name;
    EncodableValue value;
    QByteArray bytes;
};

// When adding a case, work out the padding from the start of the whole message. {12, 2, 1, 6} is
// four bytes, so four zeros bring the double to offset 8, while {12, 2, 3, 1, 0, 0, 0, 6} is
// already eight bytes long and needs none.
std::vector<ByteCase> byteCases() {
    const int32_t i32min = std::numeric_limits<int32_t>::min();
    const int32_t i32max = std::numeric_limits<int32_t>::max();
    const int64_t i64min = std::numeric_limits<int64_t>::min();
    const int64_t i64max = std::numeric_limits<int64_t>::max();
    // Eight-byte numbers are aligned to 8, and the elements of int32 and float32 lists to 4, after
    // the type byte and the size. Typed lists with wider elements are padded even when empty.
    // Sizes up to 253 take one byte; 254 announces a uint16 and 255 a uint32, so the cases sit on
    // both sides of 253/254 and 65535/65536.
    return {
        {"null", EncodableValue(), B({0})},
        {"true", true, B({1})},
        {"false", false, B({2})},
        {"int32 zero", int32_t(0), B({3, 0, 0, 0, 0})},
        {"int32 minus one", int32_t(-1), B({3, 0xff, 0xff, 0xff, 0xff})},
        {"int32 min", i32min, B({3, 0, 0, 0, 0x80})},
        {"int32 max", i32max, B({3, 0xff, 0xff, 0xff, 0x7f})},
        {"int64 holding a small value stays int64", int64_t(1), B({4, 1, 0, 0, 0, 0, 0, 0, 0})},
        {"int64 past int32", int64_t(1) << 32, B({4, 0, 0, 0, 0, 1, 0, 0, 0})},
        {"int64 min", i64min, B({4, 0, 0, 0, 0, 0, 0, 0, 0x80})},
        {"int64 max", i64max, B({4, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f})},
        {"float64 at top level pads 7", 1.0, B({6}) + pad(7) + kOne},
        {"float64 negative zero keeps its sign", -0.0, B({6}) + pad(7) + B({0, 0, 0, 0, 0, 0, 0, 0x80})},
        {"float64 infinity", std::numeric_limits<double>::infinity(),
         B({6}) + pad(7) + B({0, 0, 0, 0, 0, 0, 0xf0, 0x7f})},
        {"float64 in a list pads 5", EncodableList{1.0}, B({12, 1, 6}) + pad(5) + kOne},
        {"float64 after a bool pads 4", EncodableList{true, 1.5}, B({12, 2, 1, 6}) + pad(4) + kOneAndHalf},
        {"float64 after an int32 needs no padding", EncodableList{int32_t(1), 0.5},
         B({12, 2, 3, 1, 0, 0, 0, 6}) + kHalf},
        {"float64 as a map value pads 2", EncodableMap{{"a", 2.0}}, B({13, 1, 7, 1, 'a', 6}) + pad(2) + kTwo},
        {"two float64 in a row", EncodableList{1.0, 2.0}, B({12, 2, 6}) + pad(5) + kOne + B({6}) + pad(7) + kTwo},
        {"empty string", "", B({7, 0})},
        {"ASCII string", "hi", B({7, 2, 'h', 'i'})},
        {"Cyrillic and emoji", QStringLiteral("Привет 😀"),
         B({7, 17, 0xd0, 0x9f, 0xd1, 0x80, 0xd0, 0xb8, 0xd0, 0xb2, 0xd0, 0xb5, 0xd1, 0x82, 0x20, 0xf0, 0x9f, 0x98,
            0x80})},
        {"uint8 list", std::vector<uint8_t>{0, 0x7f, 0xff}, B({8, 3, 0, 0x7f, 0xff})},
        {"empty uint8 list", std::vector<uint8_t>{}, B({8, 0})},
        {"int32 list pads 2", std::vector<int32_t>{1, -1}, B({9, 2, 0, 0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff})},
        {"int32 list in a list needs no padding", EncodableList{std::vector<int32_t>{7}}, B({12, 1, 9, 1, 7, 0, 0, 0})},
        {"int64 list pads 6", std::vector<int64_t>{i64max},
         B({10, 1}) + pad(6) + B({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f})},
        {"float64 list pads 6", std::vector<double>{1.0, -2.0}, B({11, 2}) + pad(6) + kOne + kMinusTwo},
        {"empty float64 list still pads", std::vector<double>{}, B({11, 0}) + pad(6)},
        {"float64 list in a map pads 1", EncodableMap{{"d", std::vector<double>{0.5}}},
         B({13, 1, 7, 1, 'd', 11, 1}) + pad(1) + kHalf},
        {"float32 list pads 2", std::vector<float>{1.0f, -2.0f},
         B({14, 2}) + pad(2) + B({0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0x00, 0xc0})},
        {"float32 list in a list needs no padding", EncodableList{std::vector<float>{0.5f}},
         B({12, 1, 14, 1, 0x00, 0x00, 0x00, 0x3f})},
        {"empty float32 list still pads", std::vector<float>{}, B({14, 0}) + pad(2)},
        {"empty list", EncodableList{}, B({12, 0})},
        {"empty map", EncodableMap{}, B({13, 0})},
        {"map with a non-string key", EncodableMap{{int32_t(1), "x"}, {EncodableValue(), true}},
         B({13, 2, 3, 1, 0, 0, 0, 7, 1, 'x', 0, 1})},
        {"nested lists and maps",
         EncodableMap{{"list", EncodableList{int32_t(1), EncodableList{false}}},
                      {"m", EncodableMap{{"k", EncodableValue()}}}},
         B({13, 2, 7, 4, 'l', 'i', 's', 't', 12, 2, 3, 1, 0, 0, 0, 12, 1, 2, 7, 1, 'm', 13, 1, 7, 1, 'k', 0})},
        {"string of 253 bytes: one-byte size", std::string(253, 'a'), B({7, 253}) + repeated('a', 253)},
        {"string of 254 bytes: 254 + uint16", std::string(254, 'a'), B({7, 254, 254, 0}) + repeated('a', 254)},
        {"string of 65535 bytes: 254 + uint16", std::string(65535, 'a'),
         B({7, 254, 0xff, 0xff}) + repeated('a', 65535)},
        {"string of 65536 bytes: 255 + uint32", std::string(65536, 'a'),
         B({7, 255, 0, 0, 1, 0}) + repeated('a', 65536)},
        {"list of 253", nulls(253), B({12, 253}) + pad(253)},
        {"list of 254", nulls(254), B({12, 254, 254, 0}) + pad(254)},
        {"uint8 list of 65536", std::vector<uint8_t>(65536, 9), B({8, 255, 0, 0, 1, 0}) + repeated(9, 65536)},
        {"map of 254",
         [] {
             // A map needs 254 different keys to reach the two-byte size form, so they are
             // generated. The bytes built below list the entries in the order they are added here.
             EncodableMap m;
             for (int32_t i = 0; i < 254; ++i) m.emplace_back(i, EncodableValue());
             return EncodableValue(m);
         }(),
         [] {
             // The first 254 is the marker for a uint16 size; the following 254, 0 is the size
             // itself, low byte first.
             QByteArray b = B({13, 254, 254, 0});
             // An entry is the int32 key, type 3 and four bytes, and then the null value, one zero
             // byte. The keys stop at 253, so each fits in the lowest byte of its four.
             for (int i = 0; i < 254; ++i) b += B({3, i, 0, 0, 0, 0});
             return b;
         }()},
    };
}

// Decoding starts from the hand-written bytes and not from the encoder's output, so a mistake made
// alike in both directions still fails.
TEST(StandardMessageCodec, EncodesAndDecodesEveryTypeToTheStandardBytes) {
    for (const auto& c : byteCases()) {
        SCOPED_TRACE(c.name);
        // Compared as spaced hex text, so a failure prints readable bytes. This is also where the
        // sign of -0.0 is pinned, because C++ compares 0.0 and -0.0 as equal.
        EXPECT_EQ(StandardMessageCodec::encode(c.value).toHex(' '), c.bytes.toHex(' '));
        const EncodableValue decoded = StandardMessageCodec::decode(c.bytes);
        // The variant index is the held type. An int64 holding 1 must come back as an int64 and
        // not shrink to an int32 because the number would fit.
        EXPECT_EQ(decoded.variant().index(), c.value.variant().index()) << "held type changed";
        EXPECT_TRUE(decoded == c.value);
    }
}

// The decoder takes more forms than the encoder writes, so decoding a message and encoding it
// again need not give the same bytes: {7, 254, 2, 0, 'h', 'i'} would come back as {7, 2, 'h',
// 'i'}.
TEST(StandardMessageCodec, DecodeAcceptsPaddingAnyContentAndLongSizeForms) {
    // Other encoders may leave padding unset or write a small size in a longer form.
    EXPECT_TRUE(StandardMessageCodec::decode(B({6, 9, 9, 9, 9, 9, 9, 9}) + kOne) == EncodableValue(1.0));
    // 254 announces a uint16 size, here 2, 0, which is 2 with the low byte first. The line below
    // does the same with 255 and four size bytes.
    EXPECT_TRUE(StandardMessageCodec::decode(B({7, 254, 2, 0, 'h', 'i'})) == EncodableValue("hi"));
    EXPECT_TRUE(StandardMessageCodec::decode(B({7, 255, 2, 0, 0, 0, 'h', 'i'})) == EncodableValue("hi"));
}

// A call is the name as an encoded string followed by the arguments, with a null byte when there
// are none. A success envelope is 0 and the value; an error envelope is 1, the code, the message
// or null, and the details or null.
TEST(StandardMethodCodec, MethodCallsAndEnvelopesHaveTheStandardBytes) {
    struct Case {
        const char* name;
        QByteArray encoded;
        QByteArray bytes;
    };
    // The bytes before a double decide its padding. In a call named "m" they are {7, 1, 'm', 6},
    // so four zeros follow; in a success envelope they are {0, 6}, so six follow; after the error
    // code "E" and a null message they are six bytes, so two follow.
    const std::vector<Case> cases = {
        {"call without arguments", StandardMethodCodec::encodeMethodCall({"ping", {}}),
         B({7, 4, 'p', 'i', 'n', 'g', 0})},
        {"call with a map", StandardMethodCodec::encodeMethodCall({"m", EncodableMap{{"x", int32_t(5)}}}),
         B({7, 1, 'm', 13, 1, 7, 1, 'x', 3, 5, 0, 0, 0})},
        // Alignment counts from the start of the message, not of the arguments.
        {"call with a float64", StandardMethodCodec::encodeMethodCall({"m", 1.0}), B({7, 1, 'm', 6}) + pad(4) + kOne},
        {"call with a Cyrillic name", StandardMethodCodec::encodeMethodCall({QStringLiteral("ё"), true}),
         B({7, 2, 0xd1, 0x91, 1})},
        {"success with null", StandardMethodCodec::encodeSuccessEnvelope({}), B({0, 0})},
        {"success with a float64", StandardMethodCodec::encodeSuccessEnvelope(2.0), B({0, 6}) + pad(6) + kTwo},
        {"error with message", StandardMethodCodec::encodeErrorEnvelope("E", QStringLiteral("msg")),
         B({1, 7, 1, 'E', 7, 3, 'm', 's', 'g', 0})},
        {"error without message, with details",
         StandardMethodCodec::encodeErrorEnvelope("E", std::nullopt, EncodableList{int32_t(1)}),
         B({1, 7, 1, 'E', 0, 12, 1, 3, 1, 0, 0, 0})},
        {"error with float64 details", StandardMethodCodec::encodeErrorEnvelope("E", std::nullopt, 0.5),
         B({1, 7, 1, 'E', 0, 6}) + pad(2) + kHalf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.encoded.toHex(' '), c.bytes.toHex(' '));
    }
}

// Checks that the parts land in the right fields again; the exact bytes are pinned by the test
// above.
TEST(StandardMethodCodec, MethodCallsAndEnvelopesRoundTrip) {
    // The list of doubles makes the result depend on position. The map starts at offset 6 in the
    // call, 1 in the success envelope and 32 in the error envelope, so its padding differs and
    // must be skipped correctly each time.
    const EncodableValue args = EncodableMap{
        {"id", int64_t(42)}, {"text", QStringLiteral("Здравствуй 👋")}, {"scores", std::vector<double>{1.5, -2.0}}};
    const MethodCall call =
        StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall({"send", args}));
    EXPECT_EQ(call.method, "send");
    EXPECT_TRUE(call.arguments == args);

    const MethodEnvelope ok = StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeSuccessEnvelope(args));
    EXPECT_TRUE(ok.success);
    EXPECT_TRUE(ok.value == args);

    const MethodEnvelope withMessage = StandardMethodCodec::decodeEnvelope(
        StandardMethodCodec::encodeErrorEnvelope("denied", QStringLiteral("нет доступа"), args));
    EXPECT_FALSE(withMessage.success);
    EXPECT_EQ(withMessage.code, "denied");
    EXPECT_EQ(withMessage.message, QStringLiteral("нет доступа"));
    EXPECT_TRUE(withMessage.details == args);

    // A missing message is written as null and must come back as no value, not as an empty string.
    // The details, left out here, come back as null.
    const MethodEnvelope bare =
        StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeErrorEnvelope("gone", std::nullopt));
    EXPECT_FALSE(bare.success);
    EXPECT_EQ(bare.code, "gone");
    EXPECT_FALSE(bare.message.has_value());
    EXPECT_TRUE(bare.details.isNull());
}

// Names the entry point that a malformed input is fed to, so that one table can cover the three
// decoders.
enum class Decoder { Message, Call, Envelope };

// The decoded result is dropped, since the caller waits for an exception. A new enumerator needs
// its own case here; without one nothing is decoded, and the test reports that no error came.
void decodeWith(Decoder d, const QByteArray& bytes) {
    switch (d) {
        case Decoder::Message:
            StandardMessageCodec::decode(bytes);
            break;
        case Decoder::Call:
            StandardMethodCodec::decodeMethodCall(bytes);
            break;
        case Decoder::Envelope:
            StandardMethodCodec::decodeEnvelope(bytes);
            break;
    }
}

// Writes `depth` lists of one element each, the innermost holding a null. A depth of 2 gives 12,
// 1, 12, 1, 0, so the message takes 2 * depth + 1 bytes and the depth can be large at little cost.
QByteArray deeplyNested(int depth) {
    QByteArray b;
    for (int i = 0; i < depth; ++i) b += B({12, 1});
    return b + B({0});
}

// Bad input must end in a CodecError whose text names the reason. The expected text is a fragment,
// so the rest of the wording may change.
TEST(StandardCodecErrors, BadInputThrowsCodecErrorWithAClearText) {
    struct Case {
        const char* name;
        Decoder decoder;
        QByteArray bytes;
        const char* says;
    };
    // "truncated" is for bytes that run out while something is being read, "beyond" for a declared
    // size that cannot fit in what is left. A map count of 2 needs at least four bytes and fails
    // at once when two follow, whereas {13, 1, 7, 1, 'k'} passes that test and runs out at the
    // value. Offsets in the texts start at 0, so the 99 in {12, 1, 99} is at offset 2.
    const std::vector<Case> cases = {
        {"empty input", Decoder::Message, {}, "truncated"},
        {"int32 cut short", Decoder::Message, B({3, 1, 2}), "truncated"},
        {"int64 cut short", Decoder::Message, B({4, 1, 2, 3, 4, 5, 6, 7}), "truncated"},
        {"float64 padding cut short", Decoder::Message, B({6, 0, 0, 0}), "truncated"},
        {"float64 data cut short", Decoder::Message, B({6}) + pad(7) + B({0, 0, 0}), "truncated"},
        {"uint16 size cut short", Decoder::Message, B({7, 254, 1}), "truncated"},
        {"uint32 size cut short", Decoder::Message, B({7, 255, 1, 0}), "truncated"},
        {"list element cut short", Decoder::Message, B({12, 2, 3, 1}), "truncated"},
        {"map missing a value", Decoder::Message, B({13, 1, 7, 1, 'k'}), "truncated"},
        {"string longer than the buffer", Decoder::Message, B({7, 5, 'a', 'b'}), "beyond"},
        {"huge string size", Decoder::Message, B({7, 255, 0xff, 0xff, 0xff, 0xff, 'a'}), "beyond"},
        {"huge uint8 list size", Decoder::Message, B({8, 255, 0xff, 0xff, 0xff, 0x7f}), "beyond"},
        {"huge list size", Decoder::Message, B({12, 255, 0xff, 0xff, 0xff, 0xff, 0}), "beyond"},
        {"map count beyond the bytes", Decoder::Message, B({13, 2, 0, 0}), "beyond"},
        {"huge int32 list", Decoder::Message, B({9, 255, 0xff, 0xff, 0xff, 0x3f}) + pad(2) + pad(8), "beyond"},
        {"float64 list beyond the bytes", Decoder::Message, B({11, 2}) + pad(6) + kOne, "beyond"},
        {"float32 list beyond the bytes", Decoder::Message, B({14, 3}) + pad(2) + B({0, 0, 0x80, 0x3f}), "beyond"},
        {"int64 list padding cut short", Decoder::Message, B({10, 1, 0, 0}), "truncated"},
        {"type 5", Decoder::Message, B({5, 1, '1'}), "unknown type byte 5"},
        {"type 15", Decoder::Message, B({15, 0}), "unknown type byte 15"},
        {"type 255", Decoder::Message, B({255}), "unknown type byte 255"},
        {"unknown type inside a list", Decoder::Message, B({12, 1, 99}), "unknown type byte 99 at offset 2"},
        {"trailing byte", Decoder::Message, B({0, 0}), "unexpected bytes"},
        {"trailing bytes after an int32", Decoder::Message, B({3, 1, 0, 0, 0, 9, 9}), "2 unexpected bytes"},
        {"invalid byte 0xff", Decoder::Message, B({7, 1, 0xff}), "invalid UTF-8"},
        {"lone continuation byte", Decoder::Message, B({7, 1, 0x80}), "invalid UTF-8"},
        {"overlong NUL", Decoder::Message, B({7, 2, 0xc0, 0x80}), "invalid UTF-8"},
        {"overlong three-byte form", Decoder::Message, B({7, 3, 0xe0, 0x80, 0xaf}), "invalid UTF-8"},
        {"UTF-16 surrogate", Decoder::Message, B({7, 3, 0xed, 0xa0, 0x80}), "invalid UTF-8"},
        {"above U+10FFFF", Decoder::Message, B({7, 4, 0xf4, 0x90, 0x80, 0x80}), "invalid UTF-8"},
        {"sequence cut by the string end", Decoder::Message, B({7, 1, 0xd0, 0x9f}), "invalid UTF-8"},
        {"invalid UTF-8 as a map key", Decoder::Message, B({13, 1, 7, 1, 0xfe, 0}), "invalid UTF-8"},
        {"nesting too deep", Decoder::Message, deeplyNested(100000), "nested deeper"},
        {"call: name not a string", Decoder::Call, B({3, 1, 0, 0, 0, 0}), "method name is not a string"},
        {"call: arguments missing", Decoder::Call, B({7, 1, 'm'}), "truncated"},
        {"call: trailing bytes", Decoder::Call, B({7, 1, 'm', 0, 0}), "unexpected bytes"},
        {"envelope: empty", Decoder::Envelope, {}, "empty reply envelope"},
        {"envelope: unknown tag", Decoder::Envelope, B({2, 0}), "unknown reply envelope 2"},
        {"envelope: success without value", Decoder::Envelope, B({0}), "truncated"},
        {"envelope: success with trailing bytes", Decoder::Envelope, B({0, 0, 0}), "unexpected bytes"},
        {"envelope: code not a string", Decoder::Envelope, B({1, 0, 0, 0}), "error code is not a string"},
        {"envelope: message not a string", Decoder::Envelope, B({1, 7, 1, 'E', 1, 0}), "error message is not a string"},
        {"envelope: details missing", Decoder::Envelope, B({1, 7, 1, 'E', 0}), "truncated"},
        {"envelope: trailing after details", Decoder::Envelope, B({1, 7, 1, 'E', 0, 0, 7, 0}), "unexpected bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            decodeWith(c.decoder, c.bytes);
            // Reached when the decoder returned normally. The loop goes on, so one run shows each
            // case that was accepted wrongly.
            ADD_FAILURE() << "decoded without an error";
        } catch (const CodecError& e) {
            // An exception of another type is not caught here; it fails the test and ends it
            // before the remaining cases.
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

// The counterpart of the refused depth of 100000: the limit must leave room for 500 nested lists.
TEST(StandardCodecErrors, NestingWithinTheLimitDecodes) {
    const EncodableValue v = StandardMessageCodec::decode(deeplyNested(500));
    EXPECT_TRUE(v.asList() != nullptr);
}

// The encoder applies the decoder's rules on UTF-8 and nesting, so a bad value fails at the sender
// and not at the receiver.
TEST(StandardCodecErrors, ValuesThatCannotBeDecodedAreNotEncoded) {
    EncodableValue deep;
    // Builds 1000 nested lists from the inside out, starting with a null. Each turn moves the
    // value so far into a new list; copying it instead would repeat the whole nest every time.
    for (int i = 0; i < 1000; ++i) {
        EncodableList outer;
        outer.push_back(std::move(deep));
        deep = EncodableValue(std::move(outer));
    }
    const std::vector<std::pair<const char*, EncodableValue>> cases = {
        {"invalid UTF-8 string", std::string("ok\xff")},
        {"invalid UTF-8 map key", EncodableMap{{std::string("\xc0\x80"), true}}},
        {"nesting too deep", deep},
    };
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(name);
        // The three calls show that the checks also hold when the value is wrapped as the
        // arguments of a call or the value of an envelope.
        EXPECT_THROW(StandardMessageCodec::encode(value), CodecError);
        EXPECT_THROW(StandardMethodCodec::encodeMethodCall({"m", value}), CodecError);
        EXPECT_THROW(StandardMethodCodec::encodeSuccessEnvelope(value), CodecError);
    }
}

}  // namespace
}  // namespace orvel::engine
