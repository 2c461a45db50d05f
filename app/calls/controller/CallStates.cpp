/*
 * Turns the call enumerations into the fixed names used in signals, channel payloads and the
 * toString forms. The spellings are a contract with whoever reads them, so renaming an enumerator
 * must not change its string.
 */
#include "calls/controller/CallStates.h"

namespace orvel::calls {

QString callStateName(CallState state) {
    switch (state) {
        case CallState::idle:
            return QStringLiteral("idle");
        case CallState::ringing:
            return QStringLiteral("ringing");
        case CallState::connecting:
            return QStringLiteral("connecting");
        case CallState::active:
            return QStringLiteral("active");
        case CallState::reconnecting:
            return QStringLiteral("reconnecting");
        case CallState::secretary:
            return QStringLiteral("secretary");
        case CallState::ended:
            return QStringLiteral("ended");
    }
    // Reached only by a value outside the enumerators, such as a bad cast; the result is a null
    // string, and toString then gives just "CallState.".
    return {};
}

QString callEndReasonName(CallEndReason reason) {
    switch (reason) {
        case CallEndReason::hangUp:
            return QStringLiteral("hangUp");
        case CallEndReason::declined:
            return QStringLiteral("declined");
        case CallEndReason::missed:
            return QStringLiteral("missed");
        case CallEndReason::remoteEnded:
            return QStringLiteral("remoteEnded");
        case CallEndReason::removed:
            return QStringLiteral("removed");
        case CallEndReason::failed:
            return QStringLiteral("failed");
        case CallEndReason::secretary:
            return QStringLiteral("secretary");
    }
    return {};
}

QString callScreenModeName(CallScreenMode mode) {
    switch (mode) {
        case CallScreenMode::normal:
            return QStringLiteral("normal");
        case CallScreenMode::voice:
            return QStringLiteral("voice");
        case CallScreenMode::video:
            return QStringLiteral("video");
    }
    return {};
}

// The argument is ignored because the enumeration has a single value. A second notice needs a
// switch here, or it would also be named mutedByAdmin.
QString callNoticeName(CallNotice) { return QStringLiteral("mutedByAdmin"); }

}  // namespace orvel::calls
