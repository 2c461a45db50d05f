#pragma once

#include <QString>

namespace orvel::calls {

enum class CallState { idle, ringing, connecting, active, reconnecting, secretary, ended };
enum class CallEndReason { hangUp, declined, missed, remoteEnded, removed, failed, secretary };
enum class CallScreenMode { normal, voice, video };
enum class CallNotice { mutedByAdmin };

// The value names as they go on the wire and into the channel payload ("ringing", "remoteEnded").
QString callStateName(CallState state);
QString callEndReasonName(CallEndReason reason);
QString callScreenModeName(CallScreenMode mode);
QString callNoticeName(CallNotice notice);

// The string forms: the enumeration name, a point and the value name ("CallState.ringing").
inline QString toString(CallState state) { return QStringLiteral("CallState.") + callStateName(state); }
inline QString toString(CallEndReason reason) { return QStringLiteral("CallEndReason.") + callEndReasonName(reason); }
inline QString toString(CallScreenMode mode) { return QStringLiteral("CallScreenMode.") + callScreenModeName(mode); }
inline QString toString(CallNotice notice) { return QStringLiteral("CallNotice.") + callNoticeName(notice); }

// States in which this device is in the call's room or on its way there.
inline bool isLiveCallState(CallState state) {
    return state == CallState::connecting || state == CallState::ringing || state == CallState::active ||
           state == CallState::reconnecting;
}

}  // namespace orvel::calls
