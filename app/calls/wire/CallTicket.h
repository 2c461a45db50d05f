#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <nlohmann/json.hpp>
#include <optional>

#include "calls/secretary/SecretarySettings.h"
#include "calls/wire/CallSignal.h"

namespace orvel::calls {

// One call as the calls service describes it.
struct CallRecord {
    QString callId;
    CallKind kind = CallKind::audio;
    QString conversationId;
    QString createdBy;
    QStringList members;
    bool ended = false;
    QString mode = QStringLiteral("ring");  // "drop_in": an open group room, joined without ringing

    bool isDropIn() const { return mode == QLatin1String("drop_in"); }
    friend bool operator==(const CallRecord&, const CallRecord&) = default;
};

// A missing or mistyped required key throws CallTypeError; an unknown kind CallFormatError.
CallRecord parseCallRecord(const nlohmann::ordered_json& map);

// The service's answer to create and join: the call and what the room needs.
struct CallTicket {
    CallRecord call;
    QString livekitUrl;
    QString token;  // never logged, never part of toString()
    std::optional<SecretarySettings> secretary;

    // "CallTicket(<call id>)".
    QString toString() const { return QStringLiteral("CallTicket(") + call.callId + QLatin1Char(')'); }
};

// The record from the same map; "secretary" is read only when it is an object.
CallTicket parseCallTicket(const nlohmann::ordered_json& map);

}  // namespace orvel::calls
