#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/EncodableValue.h"

namespace orvel::host::win32 {

using Bytes = std::vector<std::uint8_t>;

// The engine's standard message encoding: 0 null, 1 true, 2 false, 3 int32, 4 int64, 6 float64
// (aligned to 8), 7 UTF-8 text, 8 uint8 list, 9 int32 list, 10 int64 list, 11 float64 list,
// 12 list, 13 map; sizes below 254 in one byte, 254 then uint16, 255 then uint32; little-endian.
class StandardMessageCodec {
public:
    static Bytes encode(const EncodableValue& value);
    // None for bytes that are no whole value (truncated, unknown type, left-over bytes).
    static std::optional<EncodableValue> decode(const Bytes& bytes);
};

struct MethodCall {
    std::string method;
    EncodableValue arguments;
};

// A method reply: success with a value, or an error with its code, message and details.
struct MethodEnvelope {
    bool success = true;
    EncodableValue value;
    std::string code;
    std::optional<std::string> message;
    EncodableValue details;
};

// Method calls and replies in the standard encoding. The empty reply means "not implemented".
class StandardMethodCodec {
public:
    static Bytes encodeMethodCall(const MethodCall& call);
    static std::optional<MethodCall> decodeMethodCall(const Bytes& bytes);
    static Bytes encodeSuccessEnvelope(const EncodableValue& value);
    static Bytes encodeErrorEnvelope(const std::string& code, const std::optional<std::string>& message,
                                     const EncodableValue& details = {});
    static std::optional<MethodEnvelope> decodeEnvelope(const Bytes& bytes);
};

}  // namespace orvel::host::win32
