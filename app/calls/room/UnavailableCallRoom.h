#pragma once

#include "calls/room/CallRoom.h"

namespace orvel::calls {

// The room where LiveKit's client library is missing: joining fails with "room_unavailable" and a
// text the user is shown; nothing else ever happens.
class UnavailableCallRoom final : public CallRoom {
public:
    QCoro::Task<> connect(QString url, QString token) override;
    QCoro::Task<> disconnect() override { co_return; }
    bool connected() const override { return false; }
    bool hasLocalParticipant() const override { return false; }
    QCoro::Task<> setMicrophoneEnabled(bool) override { co_return; }
    QCoro::Task<> setCameraEnabled(bool) override { co_return; }
    bool microphoneLive() const override { return false; }
    bool cameraLive() const override { return false; }
    std::vector<RoomParticipant> remoteParticipants() const override { return {}; }
};

CallRoomFactory unavailableCallRoomFactory();

}  // namespace orvel::calls
