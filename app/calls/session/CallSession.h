#pragma once

#include <QCoroTask>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "calls/room/CallRoom.h"
#include "calls/session/CallSessionEvents.h"
#include "calls/wire/CallTicket.h"
#include "chats/repository/EventStream.h"

namespace orvel::calls {

// The app's one media room: joins the room a ticket names, publishes the microphone (and the camera
// when asked) and turns the room's events into the few session events the controller understands.
class CallSession {
public:
    explicit CallSession(CallRoomFactory rooms, CallRoomOptions options = {});
    ~CallSession();
    CallSession(const CallSession&) = delete;
    CallSession& operator=(const CallSession&) = delete;

    chats::EventStream<CallSessionEvent>& events() { return *events_; }

    // Closes any room still held, then joins the ticket's room and enables the microphone (when
    // `microphone`) and the camera (when `camera`); device failures become SessionDeviceFailed. A
    // ticket whose URL is not wss is refused with CallRoomError "insecure_url" before any room exists.
    // Connection failures reach the caller. When the room is closed while joining, the join stops
    // there and the room is left; `joined()` tells whether this join is the current room.
    QCoro::Task<> connectCallSession(CallTicket ticket, bool camera, bool microphone = true);
    // The connection policy a room address must pass besides being wss (the pinned hosts); none lets
    // every wss address through.
    void setRoomUrlPolicy(std::function<bool(const QUrl&)> allowed) { roomUrlAllowed_ = std::move(allowed); }
    // Leaves the room; a second close does nothing.
    QCoro::Task<> closeCallSession();
    // Nothing without a joined room; failures reach the caller.
    QCoro::Task<> setSessionMicrophone(bool on);
    QCoro::Task<> setSessionCamera(bool on);
    std::vector<CallParticipant> currentParticipants() const;

    bool hasRoom() const { return room_ != nullptr; }
    bool roomConnected() const { return room_ && room_->connected(); }
    bool microphoneLive() const { return room_ && room_->microphoneLive(); }
    bool cameraLive() const { return room_ && room_->cameraLive(); }
    // The room held, for its media (the video view); none without a room.
    CallRoom* room() const { return room_; }

    // Closes the room and ends the event stream.
    QCoro::Task<> dispose();

private:
    struct Held;
    void onRoomEvent(const RoomEvent& event);
    QCoro::Task<> enableDevice(std::shared_ptr<Held> held, bool camera);
    void publishParticipants();

    CallRoomFactory rooms_;
    CallRoomOptions options_;
    std::function<bool(const QUrl&)> roomUrlAllowed_;
    std::shared_ptr<chats::EventStream<CallSessionEvent>> events_;
    std::shared_ptr<Held> held_;
    CallRoom* room_ = nullptr;  // held_->room while a room is held
};

}  // namespace orvel::calls
