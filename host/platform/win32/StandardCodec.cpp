/*
 * Turns EncodableValue trees into the engine's tagged bytes and back, and builds method calls and
 * reply envelopes from the same values. Writer appends to a buffer; Reader moves a cursor over one
 * and gives nothing once a read fails, so a failure deep in a nested value ends the whole decode.
 * Both count alignment from the start of the buffer, not of the value, so whatever precedes a
 * value must be the same on both sides. The codec methods keep no state between calls.
 */
#include "platform/win32/StandardCodec.h"

#include <cstring>
#include <type_traits>

namespace orvel::host::win32 {

namespace {

// The byte that opens an encoded value. 5 has no entry, so the reader refuses it like any unknown
// tag.
enum Tag : std::uint8_t {
    kNull = 0,
    kTrue = 1,
    kFalse = 2,
    kInt32 = 3,
    kInt64 = 4,
    kFloat64 = 6,
    kString = 7,
    kUint8List = 8,
    kInt32List = 9,
    kInt64List = 10,
    kFloat64List = 11,
    kList = 12,
    kMap = 13,
};

// Deepest nesting of lists and maps that is read, so hostile bytes cannot exhaust the stack.
constexpr int kMaxDepth = 64;

// Appends to a buffer the caller owns, which must outlive the writer. Bytes already in the buffer
// stay and count toward alignment.
class Writer {
public:
    explicit Writer(Bytes& out) : out_(out) {}

    void byte(std::uint8_t value) { out_.push_back(value); }

    template <class T>
    void scalar(T value) {
        std::uint8_t raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));  // The targets are little-endian.
        out_.insert(out_.end(), raw, raw + sizeof(T));
    }

    // 200 becomes the single byte 200; 300 becomes 254, 0x2C, 0x01; 70000 becomes 255, 0x70, 0x11,
    // 0x01, 0x00.
    void size(std::size_t value) {
        if (value < 254) {
            byte(static_cast<std::uint8_t>(value));
        } else if (value <= 0xFFFF) {
            byte(254);
            scalar(static_cast<std::uint16_t>(value));
        } else {
            byte(255);
            scalar(static_cast<std::uint32_t>(value));
        }
    }

    // Pads with zeros up to the next multiple of `to`. A double alone in the buffer has its tag at
    // 0, seven zeros, then its bytes from 8 to 15.
    void align(std::size_t to) {
        while (out_.size() % to != 0) byte(0);
    }

    // The padding comes after the count, and an empty list gets it too. Two int32 values take 12
    // bytes: tag, count, two zeros, eight bytes of data.
    template <class T>
    void array(const std::vector<T>& values) {
        size(values.size());
        if constexpr (sizeof(T) > 1) align(sizeof(T));
        for (const T& value : values) scalar(value);
    }

    // The type held by the variant selects the write overload. Lists and maps call back into this
    // method for their items, so nesting becomes recursion.
    void value(const EncodableValue& value) {
        std::visit([this](const auto& v) { write(v); }, value.variant());
    }

private:
    void write(std::monostate) { byte(kNull); }
    void write(bool v) { byte(v ? kTrue : kFalse); }
    void write(std::int32_t v) {
        byte(kInt32);
        scalar(v);
    }
    // Unlike a double, a 64-bit integer follows its tag without padding; the reader expects
    // exactly that.
    void write(std::int64_t v) {
        byte(kInt64);
        scalar(v);
    }
    void write(double v) {
        byte(kFloat64);
        align(8);
        scalar(v);
    }
    // The size counts UTF-8 bytes, not characters, and no terminator is written.
    void write(const std::string& v) {
        byte(kString);
        size(v.size());
        out_.insert(out_.end(), v.begin(), v.end());
    }
    void write(const std::vector<std::uint8_t>& v) {
        byte(kUint8List);
        array(v);
    }
    void write(const std::vector<std::int32_t>& v) {
        byte(kInt32List);
        array(v);
    }
    void write(const std::vector<std::int64_t>& v) {
        byte(kInt64List);
        array(v);
    }
    void write(const std::vector<double>& v) {
        byte(kFloat64List);
        array(v);
    }
    void write(const EncodableList& v) {
        byte(kList);
        size(v.size());
        for (const EncodableValue& item : v) value(item);
    }
    // The size counts pairs. Each pair goes out as key then item, both complete values with their
    // own tags, in the map's iteration order.
    void write(const EncodableMap& v) {
        byte(kMap);
        size(v.size());
        for (const auto& [key, item] : v) {
            value(key);
            value(item);
        }
    }

    Bytes& out_;
};

// Reads from bytes it only refers to, so they must outlive it. The cursor at_ never passes the
// end, which keeps the unsigned in_.size() - at_ from wrapping. A failed read may leave the cursor
// part way through a value, so reading should not go on after one.
class Reader {
public:
    explicit Reader(const Bytes& in) : in_(in) {}

    bool atEnd() const { return at_ == in_.size(); }

    std::optional<std::uint8_t> byte() {
        if (at_ >= in_.size()) return std::nullopt;
        return in_[at_++];
    }

    template <class T>
    std::optional<T> scalar() {
        if (in_.size() - at_ < sizeof(T)) return std::nullopt;
        T value;
        // The cursor can stand at any offset, so the bytes are copied instead of being read
        // through a cast pointer.
        std::memcpy(&value, in_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return value;
    }

    // The inverse of Writer::size, but it also takes longer forms than needed: 254, 5, 0 reads as
    // 5.
    std::optional<std::size_t> size() {
        const std::optional<std::uint8_t> first = byte();
        if (!first) return std::nullopt;
        if (*first < 254) return *first;
        if (*first == 254) {
            const auto wide = scalar<std::uint16_t>();
            return wide ? std::optional<std::size_t>(*wide) : std::nullopt;
        }
        const auto wide = scalar<std::uint32_t>();
        return wide ? std::optional<std::size_t>(*wide) : std::nullopt;
    }

    // Rounds the cursor up to a multiple of `to`: with 8, 2 becomes 8 and 8 stays 8. The skipped
    // bytes are not checked for zero.
    bool align(std::size_t to) {
        const std::size_t padded = (at_ + to - 1) / to * to;
        if (padded > in_.size()) return false;
        at_ = padded;
        return true;
    }

    template <class T>
    std::optional<EncodableValue> array() {
        const std::optional<std::size_t> count = size();
        if (!count) return std::nullopt;
        if constexpr (sizeof(T) > 1)
            if (!align(sizeof(T))) return std::nullopt;
        // Dividing the remaining bytes avoids the overflow that multiplying the count could cause.
        // The test precedes the allocation, so a false count cannot ask for more memory than the
        // input justifies.
        if ((in_.size() - at_) / sizeof(T) < *count) return std::nullopt;
        std::vector<T> values(*count);
        // An empty vector may have a null data(), which memcpy must not be given even for zero
        // bytes.
        if (*count > 0) std::memcpy(values.data(), in_.data() + at_, *count * sizeof(T));
        at_ += *count * sizeof(T);
        return EncodableValue(std::move(values));
    }

    // The outermost value has depth 0 and each list or map adds one, so a value at depth 64 is
    // still read and one at 65 is refused.
    std::optional<EncodableValue> value(int depth = 0) {
        if (depth > kMaxDepth) return std::nullopt;
        const std::optional<std::uint8_t> tag = byte();
        if (!tag) return std::nullopt;
        switch (*tag) {
            case kNull:
                return EncodableValue();
            case kTrue:
                return EncodableValue(true);
            case kFalse:
                return EncodableValue(false);
            case kInt32:
                return wrap(scalar<std::int32_t>());
            case kInt64:
                return wrap(scalar<std::int64_t>());
            case kFloat64:
                if (!align(8)) return std::nullopt;
                return wrap(scalar<double>());
            case kString: {
                const std::optional<std::size_t> count = size();
                if (!count || in_.size() - at_ < *count) return std::nullopt;
                std::string text(reinterpret_cast<const char*>(in_.data() + at_), *count);
                at_ += *count;
                return EncodableValue(std::move(text));
            }
            case kUint8List:
                return array<std::uint8_t>();
            case kInt32List:
                return array<std::int32_t>();
            case kInt64List:
                return array<std::int64_t>();
            case kFloat64List:
                return array<double>();
            case kList: {
                const std::optional<std::size_t> count = size();
                // Every item takes at least one byte.
                if (!count || *count > in_.size() - at_) return std::nullopt;
                EncodableList list;
                list.reserve(*count);
                for (std::size_t i = 0; i < *count; ++i) {
                    std::optional<EncodableValue> item = value(depth + 1);
                    if (!item) return std::nullopt;
                    list.push_back(std::move(*item));
                }
                return EncodableValue(std::move(list));
            }
            case kMap: {
                const std::optional<std::size_t> count = size();
                // A pair takes at least two bytes, a tag for the key and one for the item, so five
                // remaining bytes allow at most two pairs. This also bounds the reserve below.
                if (!count || *count > (in_.size() - at_) / 2) return std::nullopt;
                EncodableMap map;
                map.reserve(*count);
                for (std::size_t i = 0; i < *count; ++i) {
                    std::optional<EncodableValue> key = value(depth + 1);
                    if (!key) return std::nullopt;
                    std::optional<EncodableValue> item = value(depth + 1);
                    if (!item) return std::nullopt;
                    map.emplace_back(std::move(*key), std::move(*item));
                }
                return EncodableValue(std::move(map));
            }
            default:
                return std::nullopt;
        }
    }

private:
    // Keeps a failed read apart from a null value: no scalar gives no result, not an empty
    // EncodableValue.
    template <class T>
    static std::optional<EncodableValue> wrap(std::optional<T> v) {
        return v ? std::optional<EncodableValue>(EncodableValue(*v)) : std::nullopt;
    }

    const Bytes& in_;
    std::size_t at_ = 0;
};

}  // namespace

Bytes StandardMessageCodec::encode(const EncodableValue& value) {
    Bytes out;
    Writer(out).value(value);
    return out;
}

std::optional<EncodableValue> StandardMessageCodec::decode(const Bytes& bytes) {
    Reader reader(bytes);
    std::optional<EncodableValue> value = reader.value();
    // One whole value must use up the input; bytes left after it make the decode fail.
    if (!value || !reader.atEnd()) return std::nullopt;
    return value;
}

// Name and arguments share one buffer, so the name's length shifts the padding of the arguments.
// "ping" takes 6 bytes; a double after it has its tag at 6, one zero at 7 and its data from 8.
Bytes StandardMethodCodec::encodeMethodCall(const MethodCall& call) {
    Bytes out;
    Writer writer(out);
    writer.value(EncodableValue(call.method));
    writer.value(call.arguments);
    return out;
}

std::optional<MethodCall> StandardMethodCodec::decodeMethodCall(const Bytes& bytes) {
    Reader reader(bytes);
    std::optional<EncodableValue> method = reader.value();
    // get gives null when the value holds another type, so a call whose name is not text is
    // refused.
    if (!method || method->get<std::string>() == nullptr) return std::nullopt;
    std::optional<EncodableValue> arguments = reader.value();
    // The arguments must be present: a call without any carries an encoded null, not an early end.
    if (!arguments || !reader.atEnd()) return std::nullopt;
    return MethodCall{*method->get<std::string>(), std::move(*arguments)};
}

Bytes StandardMethodCodec::encodeSuccessEnvelope(const EncodableValue& value) {
    // The status byte is in place before the writer starts and so counts toward alignment: a
    // double here has its tag at 1, six zeros and its data from 8.
    Bytes out{0};
    Writer(out).value(value);
    return out;
}

Bytes StandardMethodCodec::encodeErrorEnvelope(const std::string& code, const std::optional<std::string>& message,
                                               const EncodableValue& details) {
    Bytes out{1};
    Writer writer(out);
    writer.value(EncodableValue(code));
    // A missing message is written as null, so the three values keep their places for the decoder.
    writer.value(message ? EncodableValue(*message) : EncodableValue());
    writer.value(details);
    return out;
}

// Empty bytes give none, as malformed ones do, so a caller must test for the empty "not
// implemented" reply before decoding.
std::optional<MethodEnvelope> StandardMethodCodec::decodeEnvelope(const Bytes& bytes) {
    Reader reader(bytes);
    const std::optional<std::uint8_t> kind = reader.byte();
    if (!kind || *kind > 1) return std::nullopt;
    MethodEnvelope envelope;
    if (*kind == 0) {
        std::optional<EncodableValue> value = reader.value();
        if (!value || !reader.atEnd()) return std::nullopt;
        envelope.value = std::move(*value);
        return envelope;
    }
    envelope.success = false;
    std::optional<EncodableValue> code = reader.value();
    // Each read runs only if the one before succeeded. Present details therefore prove that code
    // and message are present too, which the checks below rely on when they dereference them.
    std::optional<EncodableValue> message = code ? reader.value() : std::nullopt;
    std::optional<EncodableValue> details = message ? reader.value() : std::nullopt;
    if (!details || !reader.atEnd() || code->get<std::string>() == nullptr) return std::nullopt;
    // The message may be null or text. Null leaves envelope.message unset, which differs from an
    // empty text.
    if (!message->isNull() && message->get<std::string>() == nullptr) return std::nullopt;
    envelope.code = *code->get<std::string>();
    if (const auto* text = message->get<std::string>()) envelope.message = *text;
    envelope.details = std::move(*details);
    return envelope;
}

}  // namespace orvel::host::win32
