#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "chats/repository/EventStream.h"

namespace orvel::calls {

class RoomVideoFrames;

// What every room is created with: camera 640 x 360 at 20 fps and 450 kbit/s (capture capped at 15 fps,
// front camera); screen share 1920 x 1080 at 15 fps and 2.5 Mbit/s; the client's standard audio
// processing without the high-pass filter; VP8 at 15 fps and 500 kbit/s with one simulcast layer of
// 320 x 180 at 15 fps and 160 kbit/s and a VP8 backup codec; adaptive stream and dynacast on.
struct CallRoomOptions {
    struct Video {
        int width, height, maxFps, maxBitrate;
    };
    Video camera{640, 360, 20, 450'000};
    int cameraCaptureFps = 15;
    bool frontCamera = true;
    Video screenShare{1920, 1080, 15, 2'500'000};
    bool echoCancellation = true, noiseSuppression = true, autoGainControl = true, highPassFilter = false;
    QString videoCodec = QStringLiteral("VP8");
    Video publish{0, 0, 15, 500'000};
    Video simulcastLayer{320, 180, 15, 160'000};
    QString backupCodec = QStringLiteral("VP8");
    bool adaptiveStream = true;
    bool dynacast = true;
};

// One remote participant as the room sees it.
struct RoomParticipant {
    QString identity;
    bool hasCamera = false;  // a camera track publication exists
    bool cameraMuted = false;
};

// Why a room disconnected for good; none when the room does not say.
enum class RoomDisconnectReason { clientInitiated, roomDeleted, participantRemoved, connectionLost, serverShutdown };

enum class RoomTrackSource { microphone, camera };

// The room's events, as few as the session needs.
struct RoomEvent {
    enum class Kind {
        reconnecting,
        reconnected,
        disconnected,
        trackMuted,
        trackUnmuted,
        participantConnected,
        participantDisconnected,
        trackSubscribed,
        trackUnsubscribed,
        activeSpeakersChanged,
    };
    Kind kind = Kind::participantConnected;
    std::optional<RoomDisconnectReason> reason;  // disconnected
    bool local = false;                          // trackMuted / trackUnmuted: the local participant's track
    RoomTrackSource source = RoomTrackSource::microphone;
};

// A room could not be joined: no media server client, a refused address, a rejected token.
class CallRoomError : public std::runtime_error {
public:
    CallRoomError(QString code, const QString& message)
        : std::runtime_error(message.toStdString()), code_(std::move(code)) {}
    const QString& code() const { return code_; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    QString code_;
};

// One media room: connect with URL and token, the local microphone and camera, the remote
// participants and the room's events. Events are delivered from the event loop.
class CallRoom {
public:
    virtual ~CallRoom() = default;

    virtual QCoro::Task<> connect(QString url, QString token) = 0;
    // Leaves the room; the room then reports disconnected (clientInitiated). Never fails.
    virtual QCoro::Task<> disconnect() = 0;
    virtual bool connected() const = 0;
    // Whether a local participant exists (the room is joined).
    virtual bool hasLocalParticipant() const = 0;
    virtual QCoro::Task<> setMicrophoneEnabled(bool on) = 0;
    virtual QCoro::Task<> setCameraEnabled(bool on) = 0;
    // Whether the local microphone is published and unmuted.
    virtual bool microphoneLive() const = 0;
    virtual bool cameraLive() const = 0;
    virtual std::vector<RoomParticipant> remoteParticipants() const = 0;
    // The room's video, for a room that carries media; none otherwise.
    virtual RoomVideoFrames* videoFrames() { return nullptr; }

    chats::EventStream<RoomEvent>& events() { return events_; }

protected:
    chats::EventStream<RoomEvent> events_;
};

using CallRoomFactory = std::function<std::unique_ptr<CallRoom>(const CallRoomOptions&)>;

}  // namespace orvel::calls
