/*
 * Turns EncodableValue trees into byte messages and back. Writer appends to one growing buffer,
 * while Reader moves an offset over borrowed bytes and checks what is left before it reads.
 * Padding counts from the first byte of the message, so both must handle a whole message, envelope
 * tag included, from offset 0. The codec methods at the end use one Writer or Reader per message
 * and place values one after another. Input that breaks the format throws CodecError from either
 * direction, so no partial result is returned.
 */
#include "orvel/engine/StandardCodec.h"

#include <QtEndian>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

namespace orvel::engine {

namespace {

// The byte in front of each value, part of the wire format: renumbering one makes existing
// messages unreadable. 5 has no entry, so Reader::value refuses it.
enum Type : uint8_t {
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
    kFloat32List = 14,
};

constexpr uint8_t kEnvelopeSuccess = 0;
constexpr uint8_t kEnvelopeError = 1;

// Deeper values are refused both ways, so decoding hostile input cannot exhaust the stack.
constexpr int kMaxDepth = 512;

// Being noreturn lets callers such as the default branch of Reader::value end without a return
// value.
[[noreturn]] void fail(const std::string& what) { throw CodecError(what); }

std::string depthText() { return "values nested deeper than " + std::to_string(kMaxDepth); }

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(const uint8_t* p, size_t n) {
    size_t i = 0;
    // Tests the bound before touching the byte, so a sequence cut off at the end of the input is
    // invalid rather than read past. The narrower ranges passed below apply to the second byte
    // only.
    auto cont = [&](size_t at, uint8_t lo = 0x80, uint8_t hi = 0xBF) { return at < n && p[at] >= lo && p[at] <= hi; };
    while (i < n) {
        const uint8_t c = p[i];
        if (c < 0x80) {
            // ASCII, including an embedded zero byte, is one byte long.
            i += 1;
        } else if (c >= 0xC2 && c <= 0xDF) {
            // Leads C0 and C1 are left out of this branch because they could only spell code
            // points below U+0080, which fit in one byte.
            if (!cont(i + 1)) return false;
            i += 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            // After E0 the second byte starts at A0, since U+0800, the first code point that needs
            // three bytes, is E0 A0 80.
            const uint8_t lo = c == 0xE0 ? 0xA0 : 0x80;
            // After ED it stops at 9F: ED 9F BF is U+D7FF, and the next sequence, ED A0 80, would
            // be the first surrogate.
            const uint8_t hi = c == 0xED ? 0x9F : 0xBF;
            if (!cont(i + 1, lo, hi) || !cont(i + 2)) return false;
            i += 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            // U+10000 is F0 90 80 80; a lower second byte would be an overlong form.
            const uint8_t lo = c == 0xF0 ? 0x90 : 0x80;
            // U+10FFFF is F4 8F BF BF, the last code point there is.
            const uint8_t hi = c == 0xF4 ? 0x8F : 0xBF;
            if (!cont(i + 1, lo, hi) || !cont(i + 2) || !cont(i + 3)) return false;
            i += 4;
        } else {
            // Stray continuation bytes, C0, C1 and F5 to FF end up here.
            return false;
        }
    }
    return true;
}

// Builds one message in `out`. The length of `out` is also the write offset that align() works
// from, so nothing may be put in front of it afterwards.
class Writer {
public:
    QByteArray out;

    void byte(uint8_t b) { out.append(static_cast<char>(b)); }

    template <class T>
    void scalar(T v) {
        // The wire is little-endian on every host; Reader::scalar undoes this.
        const T le = qToLittleEndian(v);
        out.append(reinterpret_cast<const char*>(&le), sizeof(T));
    }

    void float64(double v) {
        uint64_t bits;
        // Copying the bits keeps negative zero and NaN payloads intact and lets scalar() do the
        // byte order on an integer.
        std::memcpy(&bits, &v, sizeof bits);
        scalar(bits);
    }

    void float32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        scalar(bits);
    }

    // Alignment counts from the start of the whole message.
    void align(int to) {
        while (out.size() % to != 0) byte(0);
    }

    // Counts below 254 take one byte; 254 and 255 are markers for a 16-bit or 32-bit count that
    // follows. So 253 is FD, 254 is FE FE 00, and 65536 is FF 00 00 01 00.
    void size(size_t n) {
        if (n < 254) {
            byte(static_cast<uint8_t>(n));
        } else if (n <= 0xFFFF) {
            byte(254);
            scalar(static_cast<uint16_t>(n));
        } else if (n <= 0xFFFFFFFFu) {
            byte(255);
            scalar(static_cast<uint32_t>(n));
        } else {
            fail("a value of " + std::to_string(n) + " elements is too large to encode");
        }
    }

    void raw(const void* data, size_t n) { out.append(static_cast<const char*>(data), static_cast<qsizetype>(n)); }

    // The count is in UTF-8 bytes, not characters. The text is checked before anything is written,
    // because Reader refuses invalid UTF-8 as well.
    void string(const std::string& s) {
        if (!isValidUtf8(reinterpret_cast<const uint8_t*>(s.data()), s.size()))
            fail("cannot encode a string that is not valid UTF-8");
        byte(kString);
        size(s.size());
        raw(s.data(), s.size());
    }

    // The count is in elements, and the padding comes after it, even for an empty list. Two int32
    // values at offset 0 give type, count, two zero bytes and eight data bytes, 12 in all.
    template <class T>
    void typedList(uint8_t type, const std::vector<T>& v, int alignment) {
        byte(type);
        size(v.size());
        if (alignment > 1) align(alignment);
        for (const T& x : v) {
            if constexpr (std::is_same_v<T, double>)
                float64(x);
            else if constexpr (std::is_same_v<T, float>)
                float32(x);
            else
                scalar(x);
        }
    }

    // The cases follow the order of alternatives in the variant, not the type bytes: index 12 is
    // written as kFloat32List, which is 14. The root has depth 0, so 512 levels below it are
    // accepted and the next one throws.
    void value(const EncodableValue& value, int depth = 0) {
        if (depth > kMaxDepth) fail(depthText());
        const auto& v = value.variant();
        switch (v.index()) {
            case 0:
                byte(kNull);
                break;
            case 1:
                byte(std::get<bool>(v) ? kTrue : kFalse);
                break;
            case 2:
                byte(kInt32);
                scalar(std::get<int32_t>(v));
                break;
            case 3:
                byte(kInt64);
                scalar(std::get<int64_t>(v));
                break;
            case 4:
                byte(kFloat64);
                // The padding follows the type byte. A lone double has its type at offset 0, seven
                // zero bytes, then its data at offset 8.
                align(8);
                float64(std::get<double>(v));
                break;
            case 5:
                string(std::get<std::string>(v));
                break;
            case 6: {
                const auto& bytes = std::get<std::vector<uint8_t>>(v);
                byte(kUint8List);
                size(bytes.size());
                raw(bytes.data(), bytes.size());
                break;
            }
            case 7:
                typedList(kInt32List, std::get<std::vector<int32_t>>(v), 4);
                break;
            case 8:
                typedList(kInt64List, std::get<std::vector<int64_t>>(v), 8);
                break;
            case 9:
                typedList(kFloat64List, std::get<std::vector<double>>(v), 8);
                break;
            case 10: {
                const auto& list = std::get<EncodableList>(v);
                byte(kList);
                size(list.size());
                for (const auto& item : list) this->value(item, depth + 1);
                break;
            }
            case 11: {
                const auto& map = std::get<EncodableMap>(v);
                byte(kMap);
                size(map.size());
                // The count is in pairs, and each pair is written as key then value, in stored
                // order.
                for (const auto& [key, item] : map) {
                    this->value(key, depth + 1);
                    this->value(item, depth + 1);
                }
                break;
            }
            case 12:
                typedList(kFloat32List, std::get<std::vector<float>>(v), 4);
                break;
            default:
                fail("cannot encode an unknown value kind");
        }
    }
};

// Catches an alternative added or removed, but not two that swap places; the indexes in the switch
// must then be changed by hand.
static_assert(std::variant_size_v<EncodableValue::Variant> == 13, "Writer::value covers every alternative");

// Borrows the array's memory, so the QByteArray must outlive the Reader and stay unmodified. pos_
// never passes size_, which keeps the unsigned subtraction in remaining() from wrapping.
class Reader {
public:
    explicit Reader(const QByteArray& bytes)
        : data_(reinterpret_cast<const uint8_t*>(bytes.constData())), size_(static_cast<size_t>(bytes.size())) {}

    size_t remaining() const { return size_ - pos_; }

    void expectEnd() const {
        if (pos_ != size_)
            fail(std::to_string(remaining()) + " unexpected bytes after the message at offset " + std::to_string(pos_));
    }

    uint8_t byte() {
        need(1);
        return data_[pos_++];
    }

    EncodableValue value(int depth = 0) {
        if (depth > kMaxDepth) fail(depthText());
        // Remembered so that errors point at the type byte, not at wherever reading stopped.
        const size_t at = pos_;
        const uint8_t type = byte();
        switch (type) {
            case kNull:
                return {};
            case kTrue:
                return true;
            case kFalse:
                return false;
            case kInt32:
                return scalar<int32_t>();
            case kInt64:
                return scalar<int64_t>();
            case kFloat64:
                align(8);
                return float64();
            case kString: {
                const size_t n = size(1);
                // size(1) has already established that n bytes are left, so this copy stays inside
                // the message.
                std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
                if (!isValidUtf8(data_ + pos_, n)) fail("invalid UTF-8 in the string at offset " + std::to_string(at));
                pos_ += n;
                return s;
            }
            case kUint8List: {
                const size_t n = size(1);
                std::vector<uint8_t> bytes(data_ + pos_, data_ + pos_ + n);
                pos_ += n;
                return bytes;
            }
            case kInt32List:
                return typedList<int32_t>(4);
            case kInt64List:
                return typedList<int64_t>(8);
            case kFloat64List:
                return typedList<double>(8);
            case kFloat32List:
                return typedList<float>(4);
            case kList: {
                // Every element takes at least one byte.
                const size_t n = size(1);
                EncodableList list;
                // The count came from the message, but size() has capped it at the bytes left,
                // which bounds this reservation.
                list.reserve(n);
                for (size_t i = 0; i < n; ++i) list.push_back(value(depth + 1));
                return list;
            }
            case kMap: {
                // An entry needs at least two bytes, one for the key and one for the value, so ten
                // bytes left admit at most five entries.
                const size_t n = size(2);
                EncodableMap map;
                map.reserve(n);
                for (size_t i = 0; i < n; ++i) {
                    // Separate statements fix the reading order; as two arguments of one call, the
                    // key and the value could be read in either order.
                    EncodableValue key = value(depth + 1);
                    EncodableValue item = value(depth + 1);
                    map.emplace_back(std::move(key), std::move(item));
                }
                return map;
            }
            default:
                fail("unknown type byte " + std::to_string(type) + " at offset " + std::to_string(at));
        }
    }

private:
    void need(size_t n) const {
        // Compares with what is left instead of adding n to pos_, a sum that could overflow.
        if (n > remaining())
            fail("truncated message: " + std::to_string(n) + " more bytes needed at offset " + std::to_string(pos_) +
                 ", " + std::to_string(remaining()) + " left");
    }

    template <class T>
    T scalar() {
        need(sizeof(T));
        T v;
        // The data may lie at any address, so it is copied out rather than read through a cast
        // pointer.
        std::memcpy(&v, data_ + pos_, sizeof(T));
        pos_ += sizeof(T);
        return qFromLittleEndian(v);
    }

    double float64() {
        const uint64_t bits = scalar<uint64_t>();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

    float float32() {
        const uint32_t bits = scalar<uint32_t>();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

    void align(size_t to) {
        // The outer remainder turns a full step into none: for 8, offset 5 gives 3 and offset 8
        // gives 0. Skipped bytes are not checked for being zero.
        const size_t pad = (to - pos_ % to) % to;
        need(pad);
        pos_ += pad;
    }

    // Reverses Writer::size. A small count in a longer form is accepted too: FE 05 00 reads as 5.
    size_t count() {
        size_t n = byte();
        if (n == 254) return scalar<uint16_t>();
        if (n == 255) return scalar<uint32_t>();
        return n;
    }

    // Refuses a count whose elements (at least `unit` bytes each) cannot fit in what is left,
    // before anything is allocated for them.
    void checkFits(size_t n, size_t unit, size_t at) const {
        // Dividing avoids the overflow that n * unit could have; unit must not be zero.
        if (n > remaining() / unit)
            fail("size " + std::to_string(n) + " at offset " + std::to_string(at) + " goes beyond the " +
                 std::to_string(remaining()) + " bytes left");
    }

    size_t size(size_t unit) {
        const size_t at = pos_;
        const size_t n = count();
        checkFits(n, unit, at);
        return n;
    }

    template <class T>
    std::vector<T> typedList(size_t alignment) {
        const size_t at = pos_;
        const size_t n = count();
        // Must come before checkFits, so that padding is not counted as room for elements.
        align(alignment);
        checkFits(n, sizeof(T), at);
        std::vector<T> out(n);
        for (size_t i = 0; i < n; ++i) {
            if constexpr (std::is_same_v<T, double>)
                out[i] = float64();
            else if constexpr (std::is_same_v<T, float>)
                out[i] = float32();
            else
                out[i] = scalar<T>();
        }
        return out;
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// `what` names the field in the error, as the value alone does not tell which part of the message
// was wrong.
QString requireString(const EncodableValue& value, const char* what) {
    auto s = value.asString();
    if (!s) fail(std::string(what) + " is not a string");
    return *s;
}

}  // namespace

QByteArray StandardMessageCodec::encode(const EncodableValue& value) {
    Writer w;
    w.value(value);
    return w.out;
}

EncodableValue StandardMessageCodec::decode(const QByteArray& bytes) {
    Reader r(bytes);
    EncodableValue value = r.value();
    // Leftover bytes make the whole message invalid, even when the value itself was read well.
    r.expectEnd();
    return value;
}

QByteArray StandardMethodCodec::encodeMethodCall(const MethodCall& call) {
    Writer w;
    // string() writes the same bytes as value() does for a string, so the decoder can read the
    // name as an ordinary value.
    w.string(call.method.toStdString());
    w.value(call.arguments);
    return w.out;
}

MethodCall StandardMethodCodec::decodeMethodCall(const QByteArray& bytes) {
    Reader r(bytes);
    MethodCall call;
    call.method = requireString(r.value(), "the method name");
    call.arguments = r.value();
    r.expectEnd();
    return call;
}

QByteArray StandardMethodCodec::encodeSuccessEnvelope(const EncodableValue& value) {
    Writer w;
    // The tag takes offset 0 and shifts the alignment: a double in this envelope has its type at
    // 1, six bytes of padding and its data at 8.
    w.byte(kEnvelopeSuccess);
    w.value(value);
    return w.out;
}

QByteArray StandardMethodCodec::encodeErrorEnvelope(const QString& code, const std::optional<QString>& message,
                                                    const EncodableValue& details) {
    Writer w;
    w.byte(kEnvelopeError);
    w.string(code.toStdString());
    // An absent message is written as null to keep its place, since the decoder tells the three
    // fields apart by order alone.
    if (message)
        w.string(message->toStdString());
    else
        w.byte(kNull);
    w.value(details);
    return w.out;
}

MethodEnvelope StandardMethodCodec::decodeEnvelope(const QByteArray& bytes) {
    // Without this check, byte() would still throw, but with the less telling truncation message.
    if (bytes.isEmpty()) fail("empty reply envelope");
    Reader r(bytes);
    MethodEnvelope envelope;
    const uint8_t tag = r.byte();
    if (tag == kEnvelopeSuccess) {
        envelope.success = true;
        envelope.value = r.value();
    } else if (tag == kEnvelopeError) {
        envelope.success = false;
        envelope.code = requireString(r.value(), "the error code");
        EncodableValue message = r.value();
        // Null leaves envelope.message as it was constructed, which keeps "no message" distinct
        // from an empty one.
        if (!message.isNull()) envelope.message = requireString(message, "the error message");
        envelope.details = r.value();
    } else {
        fail("unknown reply envelope " + std::to_string(tag));
    }
    r.expectEnd();
    return envelope;
}

}  // namespace orvel::engine
