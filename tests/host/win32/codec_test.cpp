/*
 * Pins down the binary format in which the host and the engine exchange values and method calls.
 * Encoded values are compared with bytes written out by hand, since a round trip alone would not
 * notice an error made the same way in both directions. Further tests cover malformed input, the
 * envelopes around replies, and the readers that take single arguments out of a map.
 */
#include <gtest/gtest.h>

#include "platform/win32/StandardCodec.h"

namespace orvel::host::win32 {
namespace {

TEST(StandardCodec, WritesTheEngineEncodingByteForByte) {
    struct Case {
        const char* name;
        EncodableValue value;
        Bytes bytes;
    };
    // Numbers are little-endian, so bit 40 of the int64 lands in the sixth value byte. Alignment
    // counts from the start of the message: the float64 type byte is followed by 7 zeros to reach
    // offset 8, and the int32 list has 2 zeros after its type and count to reach offset 4.
    const Case cases[] = {
        {"null", {}, {0}},
        {"true", true, {1}},
        {"false", false, {2}},
        {"int32", std::int32_t{-2}, {3, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"int64", std::int64_t{1} << 40, {4, 0, 0, 0, 0, 0, 1, 0, 0}},
        {"float64 aligned to 8", 1.0, {6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"utf-8 text", "Фо", {7, 4, 0xD0, 0xA4, 0xD0, 0xBE}},
        {"bytes", std::vector<std::uint8_t>{'B', 'M'}, {8, 2, 'B', 'M'}},
        {"int32 list aligned to 4", std::vector<std::int32_t>{1}, {9, 1, 0, 0, 1, 0, 0, 0}},
        {"list", EncodableList{true, EncodableValue()}, {12, 2, 1, 0}},
        {"map", EncodableMap{{EncodableValue("a"), EncodableValue(false)}}, {13, 1, 7, 1, 'a', 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StandardMessageCodec::encode(c.value), c.bytes);
        EXPECT_EQ(StandardMessageCodec::decode(c.bytes), c.value);
    }
}

TEST(StandardCodec, LongSizesTakeTheirWideForms) {
    // 300 does not fit the one-byte size, so the marker 254 comes first and then two bytes: 0x012C
    // is written as 2C 01.
    const std::string text(300, 'x');
    const Bytes bytes = StandardMessageCodec::encode(EncodableValue(text));
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{7, 254, 0x2C, 0x01}));
    EXPECT_EQ(StandardMessageCodec::decode(bytes), EncodableValue(text));
    // 70000 is more than 16 bits can hold, so the marker 255 is followed by four bytes: 0x00011170
    // is written as 70 11 01 00.
    const std::vector<std::uint8_t> block(70000, 1);
    const Bytes big = StandardMessageCodec::encode(EncodableValue(block));
    EXPECT_EQ(Bytes(big.begin(), big.begin() + 6), (Bytes{8, 255, 0x70, 0x11, 0x01, 0x00}));
    EXPECT_EQ(StandardMessageCodec::decode(big), EncodableValue(block));
}

TEST(StandardCodec, RefusesBytesThatAreNoWholeValue) {
    // Decoding must use up the input exactly: too few bytes and bytes left over both give no
    // value.
    const Bytes cases[] = {
        {},                  // nothing
        {5},                 // unknown type
        {3, 1, 0},           // truncated int32
        {7, 5, 'a'},         // text shorter than its size
        {12, 200},           // list longer than the bytes
        {1, 1},              // bytes left over
        {254},               // unknown type
        {13, 1, 7, 1, 'a'},  // map entry without its value
    };
    for (const Bytes& bytes : cases) EXPECT_FALSE(StandardMessageCodec::decode(bytes)) << bytes.size();
}

// In the envelope of 1.0 the type byte stands at offset 1, so only 6 zeros are needed to reach
// offset 8.
TEST(StandardMethodCodec, CallsAndEnvelopesRoundTrip) {
    const MethodCall call{"notify", EncodableMap{{EncodableValue("tag"), EncodableValue("A")}}};
    const Bytes encoded = StandardMethodCodec::encodeMethodCall(call);
    // A call is two values in a row, the method name as text and then the arguments, with no
    // header around them.
    EXPECT_EQ(encoded, (Bytes{7, 6, 'n', 'o', 't', 'i', 'f', 'y', 13, 1, 7, 3, 't', 'a', 'g', 7, 1, 'A'}));
    const std::optional<MethodCall> decoded = StandardMethodCodec::decodeMethodCall(encoded);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->method, "notify");
    EXPECT_EQ(decoded->arguments, call.arguments);
    // Both values here are well formed, an int32 and a null, but a method name must be text.
    EXPECT_FALSE(StandardMethodCodec::decodeMethodCall({3, 1, 0, 0, 0, 0}));

    // The value after the envelope's first byte is aligned from the start of the whole message.
    EXPECT_EQ(StandardMethodCodec::encodeSuccessEnvelope(1.0),
              (Bytes{0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    const std::optional<MethodEnvelope> success =
        StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeSuccessEnvelope(true));
    ASSERT_TRUE(success);
    EXPECT_TRUE(success->success);
    EXPECT_EQ(success->value, EncodableValue(true));

    // An error without a message must come back without one, not with an empty text.
    const std::optional<MethodEnvelope> error =
        StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeErrorEnvelope("bad", std::nullopt));
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->success);
    EXPECT_EQ(error->code, "bad");
    EXPECT_FALSE(error->message);
    // The null after the first byte is valid, so it is the unknown envelope kind 2 that is
    // refused.
    EXPECT_FALSE(StandardMethodCodec::decodeEnvelope({2, 0}));
}

// A value of another type reads like a missing one, as empty text or false. Nothing is converted:
// the number 1 does not count as true.
TEST(EncodableValue, ArgumentReadersTakeOnlyTheirOwnType) {
    const EncodableValue arguments = EncodableMap{{EncodableValue("text"), EncodableValue("x")},
                                                  {EncodableValue("flag"), EncodableValue(true)},
                                                  {EncodableValue("number"), EncodableValue(std::int32_t{1})}};
    EXPECT_EQ(readStringArg(arguments, "text"), "x");
    EXPECT_EQ(readStringArg(arguments, "flag"), "");
    EXPECT_EQ(readStringArg(arguments, "missing"), "");
    EXPECT_TRUE(readBoolArg(arguments, "flag"));
    EXPECT_FALSE(readBoolArg(arguments, "number"));
    EXPECT_FALSE(readBoolArg(arguments, "text"));
    EXPECT_FALSE(readBoolArg(EncodableValue(true), "flag")) << "arguments that are no map";
    EXPECT_EQ(readStringArg(EncodableList{EncodableValue("x")}, "text"), "");
}

}  // namespace
}  // namespace orvel::host::win32
