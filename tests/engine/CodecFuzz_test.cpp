/*
 * Feeds ten thousand generated byte arrays to the message, method call and envelope decoders, and
 * accepts either a decoded value or a CodecError. Inputs alternate between edited copies of valid
 * encodings, which can get deep into a decoder before they go wrong, and short random arrays,
 * which vary the first bytes more. One generator with a fixed seed drives everything, so adding or
 * reordering a draw changes the inputs that come after it.
 */
#include <gtest/gtest.h>

#include <random>

#include "orvel/engine/StandardCodec.h"

namespace orvel::engine {
namespace {

// Encodings of every type, to mutate.
std::vector<QByteArray> seeds() {
    const EncodableValue rich = EncodableMap{
        {"n", EncodableValue()},
        {"b", EncodableList{true, false}},
        {"i", EncodableList{int32_t(-7), int64_t(1) << 40}},
        {"d", 3.25},
        {"s", QStringLiteral("Привет 😀")},
        {"u8", std::vector<uint8_t>{1, 2, 3}},
        {"i32", std::vector<int32_t>{1, -1}},
        {"i64", std::vector<int64_t>{5}},
        {"f64", std::vector<double>{0.5, -2.0}},
        {int32_t(9), EncodableMap{{"deep", EncodableList{EncodableList{1.0}}}}},
    };
    return {
        StandardMessageCodec::encode(rich),
        StandardMessageCodec::encode(std::string(300, 'x')),
        StandardMethodCodec::encodeMethodCall({"send", rich}),
        StandardMethodCodec::encodeSuccessEnvelope(rich),
        StandardMethodCodec::encodeErrorEnvelope("E", QStringLiteral("message"), rich),
    };
}

// Works on its own copy, so the corpus entry stays intact, and applies one to four edits in a row.
// at() reads the size anew at each call, so a later edit picks its position in what the earlier
// ones left. For an empty array it yields 0, which truncate and insert accept; the other edits are
// skipped then.
QByteArray mutate(QByteArray bytes, std::mt19937& rng) {
    std::uniform_int_distribution<int> byte(0, 255);
    const int edits = std::uniform_int_distribution<int>(1, 4)(rng);
    for (int e = 0; e < edits; ++e) {
        auto at = [&] {
            return std::uniform_int_distribution<qsizetype>(0, std::max<qsizetype>(0, bytes.size() - 1))(rng);
        };
        switch (std::uniform_int_distribution<int>(0, 4)(rng)) {
            case 0:  // overwrite
                if (!bytes.isEmpty()) bytes[at()] = static_cast<char>(byte(rng));
                break;
            case 1:  // truncate
                // The position is below the size, so a non-empty array loses at least one byte: 5
                // bytes keep 0 to 4.
                bytes.truncate(at());
                break;
            case 2:  // insert
                bytes.insert(at(), static_cast<char>(byte(rng)));
                break;
            case 3:  // remove
                if (!bytes.isEmpty()) bytes.remove(at(), 1);
                break;
            case 4:  // a large size prefix
                if (!bytes.isEmpty()) bytes[at()] = static_cast<char>(byte(rng) % 2 ? 254 : 255);
                break;
        }
    }
    return bytes;
}

QByteArray randomBytes(std::mt19937& rng) {
    QByteArray bytes(std::uniform_int_distribution<int>(0, 48)(rng), '\0');
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> type(0, 15);
    // Mostly small numbers, so type bytes and sizes are often meaningful.
    for (auto& c : bytes) c = static_cast<char>(std::uniform_int_distribution<int>(0, 3)(rng) ? type(rng) : byte(rng));
    return bytes;
}

// Each decoder either decodes or throws CodecError; what decodes re-encodes to a stable form.
template <class Decode, class Encode>
void check(const QByteArray& input, Decode decode, Encode encode, int& decoded) {
    try {
        const auto value = decode(input);
        ++decoded;
        const QByteArray canonical = encode(value);
        // The second encoding is compared with the first, not with the input, because accepted
        // bytes need not be the form the encoder writes.
        ASSERT_EQ(encode(decode(canonical)), canonical) << "input " << input.toHex().constData();
    } catch (const CodecError&) {
    } catch (const std::exception& e) {
        FAIL() << "unexpected " << e.what() << " for " << input.toHex().constData();
    }
}

TEST(CodecFuzz, RandomAndMutatedInputDecodesOrThrowsCodecError) {
    std::mt19937 rng(20240611);
    const auto corpus = seeds();
    int decoded = 0;
    for (int i = 0; i < 10000; ++i) {
        // Even rounds walk the corpus in turn: i = 12 gives 6 % 5, the second of the five seeds.
        const QByteArray input =
            i % 2 ? randomBytes(rng) : mutate(corpus[static_cast<size_t>(i / 2) % corpus.size()], rng);
        check(input, StandardMessageCodec::decode, StandardMessageCodec::encode, decoded);
        check(input, StandardMethodCodec::decodeMethodCall, StandardMethodCodec::encodeMethodCall, decoded);
        check(
            input, StandardMethodCodec::decodeEnvelope,
            [](const MethodEnvelope& e) {
                return e.success ? StandardMethodCodec::encodeSuccessEnvelope(e.value)
                                 : StandardMethodCodec::encodeErrorEnvelope(e.code, e.message, e.details);
            },
            decoded);
        // A fatal assertion returns from check() only, so the loop has to stop itself at the first
        // bad input.
        if (HasFatalFailure()) return;
    }
    // Some inputs stay valid, so the decoders are exercised past their first checks.
    EXPECT_GT(decoded, 200);
}

}  // namespace
}  // namespace orvel::engine
