#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>

#include "orvel/engine/EncodableValue.h"

namespace orvel::engine {

// Raised for bytes that are not a valid encoding (truncated, unknown type, bad size or UTF-8).
class ORVEL_ENGINE_API CodecError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The standard message encoding: 0 null, 1 true, 2 false, 3 int32, 4 int64, 6 float64 (aligned to 8),
// 7 UTF-8 string, 8 uint8 list, 9 int32 list, 10 int64 list, 11 float64 list, 12 list, 13 map;
// sizes below 254 in one byte, 254 then uint16, 255 then uint32; little-endian.
class ORVEL_ENGINE_API StandardMessageCodec {
public:
    static QByteArray encode(const EncodableValue& value);
    static EncodableValue decode(const QByteArray& bytes);  // throws CodecError
};

struct ORVEL_ENGINE_API MethodCall {
    QString method;
    EncodableValue arguments;
};

// Envelope of a method reply: success (0, value) or error (1, code, message, details).
struct ORVEL_ENGINE_API MethodEnvelope {
    bool success = true;
    EncodableValue value;  // success
    QString code;          // error
    std::optional<QString> message;
    EncodableValue details;
};

class ORVEL_ENGINE_API StandardMethodCodec {
public:
    static QByteArray encodeMethodCall(const MethodCall& call);
    static MethodCall decodeMethodCall(const QByteArray& bytes);  // throws CodecError
    static QByteArray encodeSuccessEnvelope(const EncodableValue& value);
    static QByteArray encodeErrorEnvelope(const QString& code, const std::optional<QString>& message,
                                          const EncodableValue& details = {});
    static MethodEnvelope decodeEnvelope(const QByteArray& bytes);  // throws CodecError
};

}  // namespace orvel::engine
