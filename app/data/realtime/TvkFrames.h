#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

#include "data/transport/DeviceAddress.h"
#include "data/transport/Envelopes.h"

namespace orvel::data {

using TvkJson = nlohmann::ordered_json;

inline constexpr auto kTvkSubprotocol = "tvk.v1.json";
inline constexpr auto kTvkAppVersion = "0.1.0";

// The server's answer to one `send`.
struct SendAck {
    QList<DeviceAddress> missingDevices;  // user id empty where the server gave none
    QStringList staleDevices;
};

// A client frame: {"id": id, "<type>": body}.
TvkJson tvkClientFrame(qint64 id, const char* type, TvkJson body);
QString tvkFrameText(const TvkJson& frame);

TvkJson helloBody(const QString& accessToken, const QString& deviceId, qint64 sinceSeq);
TvkJson ackBody(qint64 upToSeq);

// A server frame, recognised by its type key in the order welcome, deliver, send_ack, error, ping.
struct ServerFrame {
    enum class Type { none, welcome, deliver, sendAck, error, ping };
    Type type = Type::none;
    TvkJson body;  // the object under the type key (empty for ping)
};
// Text that is not JSON, JSON that is not an object, or an object with no known type gives Type::none.
ServerFrame readServerFrame(const QString& text);

// A delivery read from its `deliver` body.
struct TvkDelivery {
    qint64 seq = 0;
    DeliveredEnvelope envelope;
};
// Why a `deliver` body was not readable.
enum class DeliveryDrop { none, missingField, badField, badBase64 };
// None (with the reason) when the body lacks its sequence number, sender or ciphertext, holds a field of
// the wrong type, or carries a ciphertext that is not standard Base64.
std::optional<TvkDelivery> readDelivery(const TvkJson& body, DeliveryDrop* reason = nullptr);

// A server frame as the client reads it: a `deliver` frame's delivery (or why there is none) is read
// straight from the text, without the frame's JSON tree, and `frame.body` stays empty; any other frame
// is read as readServerFrame reads it. Agrees with readServerFrame followed by readDelivery.
struct ReadFrame {
    ServerFrame frame;
    std::optional<TvkDelivery> delivery;
    DeliveryDrop drop = DeliveryDrop::none;
};
ReadFrame readFrameForClient(const QString& text);

SendAck readSendAck(const TvkJson& body);

struct TvkErrorFrame {
    qint64 refFrameId = 0;
    int code = 0;
    std::optional<qint64> retryMs;
};
// None when "ref_frame_id" is not a number.
std::optional<TvkErrorFrame> readErrorFrame(const TvkJson& body);

// An integral reading of a JSON number (truncated toward zero), limited to ±2^53; none otherwise.
std::optional<qint64> jsonInteger(const TvkJson& value);

}  // namespace orvel::data
