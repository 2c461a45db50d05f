#pragma once

#include <QString>
#include <variant>
#include <vector>

namespace orvel::calls {

// One remote participant of the call.
struct CallParticipant {
    QString identity;       // the room's name for the participant: the user id
    bool cameraOn = false;  // a camera publication that is not muted
    friend bool operator==(const CallParticipant&, const CallParticipant&) = default;
};

struct SessionParticipants {
    std::vector<CallParticipant> participants;
};
struct SessionMicMuted {};
struct SessionDeviceFailed {
    bool camera = false;  // false: the microphone
};
struct SessionReconnecting {};
struct SessionReconnected {};
struct SessionDisconnected {
    bool failed = false;
    bool removed = false;
};

using CallSessionEvent = std::variant<SessionParticipants, SessionMicMuted, SessionDeviceFailed, SessionReconnecting,
                                      SessionReconnected, SessionDisconnected>;

}  // namespace orvel::calls
