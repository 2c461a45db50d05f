#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>

#include "calls/room/CallRoom.h"

namespace orvel::calls {

class LoopbackCallRoom;

// An in-process media server: rooms keyed by the ticket's room URL, participants by their token, so
// two sessions in one process that join with the same ticket URL see each other. No media flows; the
// members, their microphone and camera flags and the room's events do. Its controls play the server's
// part (deleting a room, removing or muting a participant).
class LoopbackRoomRegistry : public std::enable_shared_from_this<LoopbackRoomRegistry> {
public:
    static std::shared_ptr<LoopbackRoomRegistry> create() {
        return std::shared_ptr<LoopbackRoomRegistry>(new LoopbackRoomRegistry);
    }

    CallRoomFactory factory();

    int occupancy(const QString& url) const { return int(rooms_.value(url).size()); }
    void deleteRoom(const QString& url);
    void removeParticipant(const QString& url, const QString& identity);
    void muteMicrophone(const QString& url, const QString& identity);

private:
    friend class LoopbackCallRoom;
    LoopbackRoomRegistry() = default;
    void join(LoopbackCallRoom* room);
    void leave(LoopbackCallRoom* room, bool quietly);
    // Tells every other member of the room.
    void tellOthers(const LoopbackCallRoom* room, RoomEvent event);
    LoopbackCallRoom* find(const QString& url, const QString& identity) const;

    QHash<QString, QList<LoopbackCallRoom*>> rooms_;
};

class LoopbackCallRoom final : public CallRoom {
public:
    explicit LoopbackCallRoom(std::weak_ptr<LoopbackRoomRegistry> registry);
    ~LoopbackCallRoom() override;

    // Fails with CallRoomError "insecure_url" for a URL that is not wss.
    QCoro::Task<> connect(QString url, QString token) override;
    QCoro::Task<> disconnect() override;
    bool connected() const override { return connected_; }
    bool hasLocalParticipant() const override { return connected_; }
    QCoro::Task<> setMicrophoneEnabled(bool on) override;
    QCoro::Task<> setCameraEnabled(bool on) override;
    bool microphoneLive() const override { return connected_ && microphone_; }
    bool cameraLive() const override { return connected_ && camera_; }
    std::vector<RoomParticipant> remoteParticipants() const override;

    const QString& url() const { return url_; }
    const QString& identity() const { return identity_; }

private:
    friend class LoopbackRoomRegistry;
    // Delivers on the event loop, unless the room is gone by then.
    void post(RoomEvent event);
    void dropped(RoomDisconnectReason reason);

    std::weak_ptr<LoopbackRoomRegistry> registry_;
    std::unique_ptr<QObject> context_ = std::make_unique<QObject>();
    QString url_;
    QString identity_;
    bool connected_ = false;
    bool microphone_ = false;
    bool camera_ = false;
};

}  // namespace orvel::calls
