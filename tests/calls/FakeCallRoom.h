#pragma once

#include <QCoroTask>
#include <memory>
#include <optional>
#include <vector>

#include "calls/room/CallRoom.h"
#include "calls/room/RoomVideoFrames.h"
#include "data/realtime/Completer.h"

namespace orvel::test {

// What every fake room of one factory shares with the test: how joining goes and what happened.
class FakeCallRoom;

struct FakeRoomScript {
    bool holdConnect = false;           // connect waits for releaseConnect()
    std::exception_ptr connectFailure;  // connect fails with this
    std::exception_ptr microphoneFailure;
    std::exception_ptr cameraFailure;
    std::vector<calls::RoomParticipant> remotes;
    int created = 0;
    int connects = 0;
    int disconnects = 0;
    int liveMicrophones = 0;       // rooms whose microphone is published
    FakeCallRoom* last = nullptr;  // the newest room while it exists
    std::vector<data::Completer<void>> heldConnects;

    void releaseConnect() {
        for (data::Completer<void>& gate : std::exchange(heldConnects, {})) gate.complete();
    }
};

// A scriptable room: joins at once (or when released), keeps the device flags, and emits the events
// the test asks for.
class FakeCallRoom final : public calls::CallRoom {
public:
    explicit FakeCallRoom(std::shared_ptr<FakeRoomScript> script) : script_(std::move(script)) {
        ++script_->created;
        script_->last = this;
    }
    ~FakeCallRoom() override {
        setMicrophone(false);
        if (script_->last == this) script_->last = nullptr;
    }

    QCoro::Task<> connect(QString, QString) override {
        ++script_->connects;
        if (script_->holdConnect) {
            data::Completer<void> gate;
            script_->heldConnects.push_back(gate);
            co_await gate.future();
        }
        if (script_->connectFailure) std::rethrow_exception(script_->connectFailure);
        connected_ = true;
    }
    QCoro::Task<> disconnect() override {
        if (connected_) ++script_->disconnects;
        connected_ = camera_ = false;
        setMicrophone(false);
        co_return;
    }
    bool connected() const override { return connected_; }
    bool hasLocalParticipant() const override { return connected_; }
    QCoro::Task<> setMicrophoneEnabled(bool on) override {
        if (on && script_->microphoneFailure) std::rethrow_exception(script_->microphoneFailure);
        setMicrophone(on);
        co_return;
    }
    QCoro::Task<> setCameraEnabled(bool on) override {
        if (on && script_->cameraFailure) std::rethrow_exception(script_->cameraFailure);
        camera_ = on;
        co_return;
    }
    bool microphoneLive() const override { return connected_ && microphone_; }
    bool cameraLive() const override { return connected_ && camera_; }
    std::vector<calls::RoomParticipant> remoteParticipants() const override {
        return connected_ ? script_->remotes : std::vector<calls::RoomParticipant>{};
    }
    calls::RoomVideoFrames* videoFrames() override { return &video; }

    // An event from the room; an outside mute of the own microphone mutes it first.
    void raise(calls::RoomEvent event) {
        if (event.kind == calls::RoomEvent::Kind::trackMuted && event.local &&
            event.source == calls::RoomTrackSource::microphone)
            setMicrophone(false);
        events_.publish(event);
    }

    // The pictures the test hands the room, as the media would bring them.
    calls::RoomVideoFrames video;

private:
    void setMicrophone(bool on) {
        if (on == microphone_) return;
        microphone_ = on;
        script_->liveMicrophones += on ? 1 : -1;
    }

    std::shared_ptr<FakeRoomScript> script_;
    bool connected_ = false;
    bool microphone_ = false;
    bool camera_ = false;
};

// A factory of fake rooms that remembers the last one.
struct FakeRooms {
    std::shared_ptr<FakeRoomScript> script = std::make_shared<FakeRoomScript>();

    FakeCallRoom* last() const { return script->last; }
    calls::CallRoomFactory factory() {
        return [script = script](const calls::CallRoomOptions&) -> std::unique_ptr<calls::CallRoom> {
            return std::make_unique<FakeCallRoom>(script);
        };
    }
    void raise(calls::RoomEvent::Kind kind, std::optional<calls::RoomDisconnectReason> reason = std::nullopt,
               bool local = false) {
        calls::RoomEvent e;
        e.kind = kind;
        e.reason = reason;
        e.local = local;
        if (FakeCallRoom* room = last()) room->raise(e);
    }
};

}  // namespace orvel::test
