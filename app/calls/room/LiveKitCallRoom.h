#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "calls/room/CallMediaDevices.h"
#include "calls/room/CallRoom.h"
#include "calls/room/RoomVideoFrames.h"
#include "calls/room/ffi/FfiLibrary.h"

namespace orvel::calls {

// A room of a LiveKit server, through LiveKit's client library: the microphone and the camera come
// from `devices` and are published as native sources (10 ms PCM frames, camera images), remote
// audio plays on the devices' speaker and remote video reaches `videoFrames()`. Everything runs on
// the thread that made the room; the library's events are handed to it.
class LiveKitCallRoom final : public CallRoom {
public:
    LiveKitCallRoom(std::shared_ptr<livekit::FfiLibrary> library, std::shared_ptr<CallMediaDevices> devices,
                    CallRoomOptions options);
    ~LiveKitCallRoom() override;

    // Fails with CallRoomError "room_connect_failed" when the server cannot be reached or refuses
    // the token.
    QCoro::Task<> connect(QString url, QString token) override;
    QCoro::Task<> disconnect() override;
    bool connected() const override { return connected_; }
    bool hasLocalParticipant() const override { return connected_ && bool(local_); }
    // Fail with CallRoomError "microphone_unavailable" / "camera_unavailable" when the device does
    // not open, "publish_failed" when the server refuses the track, "not_connected" before joining.
    QCoro::Task<> setMicrophoneEnabled(bool on) override;
    QCoro::Task<> setCameraEnabled(bool on) override;
    bool microphoneLive() const override { return connected_ && mic_.track && !mic_.muted; }
    bool cameraLive() const override { return connected_ && camera_.track && !camera_.muted; }
    std::vector<RoomParticipant> remoteParticipants() const override;
    RoomVideoFrames* videoFrames() override { return &video_; }

    const QString& localIdentity() const { return localIdentity_; }

private:
    struct Publication {
        RoomTrackSource source = RoomTrackSource::microphone;
        bool video = false;
        bool muted = false;
    };
    struct Remote {
        QString identity;
        std::map<QString, Publication> publications;  // by sid
    };
    struct Subscription {
        QString identity;
        bool video = false;
        livekit::FfiHandle track;
        livekit::FfiHandle stream;
        std::unique_ptr<CallAudioOutput> speaker;
    };
    struct LocalTrack {
        livekit::FfiHandle source;
        livekit::FfiHandle track;
        QString sid;
        bool muted = false;
    };

    void onRoomEvent(const livekit::proto::RoomEvent& event);
    void post(RoomEvent::Kind kind, bool local = false, RoomTrackSource source = RoomTrackSource::microphone);
    void reportDisconnected(std::optional<RoomDisconnectReason> reason);
    void requireConnected() const;
    Remote* findRemote(const QString& identity);
    std::optional<Publication> publication(const QString& identity, const QString& sid) const;
    void subscribe(const QString& identity, const livekit::proto::OwnedTrack& track);
    void stopLocalMedia();
    void dropSubscriptions();
    QCoro::Task<> publish(LocalTrack& local, bool camera);
    void mute(LocalTrack& local, bool muted);
    void onMicrophoneSamples(const std::int16_t* samples, int count);
    void sendAudioFrames();
    void onCameraFrame(const QImage& frame);
    void sendAsync(livekit::proto::FfiRequest& request, std::uint64_t asyncId);

    std::shared_ptr<livekit::FfiLibrary> library_;
    std::shared_ptr<CallMediaDevices> devices_;
    CallRoomOptions options_;
    std::unique_ptr<QObject> context_ = std::make_unique<QObject>();
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    livekit::FfiHandle room_;
    livekit::FfiHandle local_;
    QString localIdentity_;
    bool connected_ = false;
    bool reconnecting_ = false;
    bool disconnectReported_ = false;
    std::vector<Remote> remotes_;
    std::map<QString, Subscription> subscriptions_;  // by track sid

    LocalTrack mic_;
    std::unique_ptr<CallAudioInput> microphone_;
    std::deque<std::int16_t> pcm_;
    bool frameInFlight_ = false;

    LocalTrack camera_;
    std::unique_ptr<CallVideoInput> cameraInput_;
    QElapsedTimer cameraClock_;
    qint64 lastCameraFrameUs_ = -1;

    RoomVideoFrames video_;
};

// The room of this machine: LiveKit's client library beside the program with the devices of the
// call media module, or, where the library is missing, a room that refuses to join.
CallRoomFactory liveKitCallRoomFactory();
// The same room over the given devices (tests hand in synthesized ones); none without the library.
CallRoomFactory liveKitCallRoomFactory(std::shared_ptr<CallMediaDevices> devices);

}  // namespace orvel::calls
