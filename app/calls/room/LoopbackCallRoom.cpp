/*
 * Simulates a call server inside one process. Joining enters a room under its URL in the registry,
 * and from then on membership, mute and camera changes reach the other rooms under that URL as
 * events. Each event is queued on the receiving room's context, so handlers run after the change
 * that caused it. The registry holds plain pointers while rooms hold it weakly, so a room has to
 * leave before it is destroyed.
 */
#include "calls/room/LoopbackCallRoom.h"

#include <QMetaObject>
#include <QUrl>

#include "calls/CallsTexts.h"
#include "core/text/AppStrings.h"

namespace orvel::calls {

namespace {
RoomEvent event(RoomEvent::Kind kind) {
    RoomEvent e;
    e.kind = kind;
    return e;
}
}  // namespace

CallRoomFactory LoopbackRoomRegistry::factory() {
    std::weak_ptr<LoopbackRoomRegistry> weak = weak_from_this();
    // The weak pointer keeps the factory from prolonging the registry's life; a room made after
    // the registry is gone fails in connect with "room_unavailable".
    return [weak](const CallRoomOptions&) -> std::unique_ptr<CallRoom> {
        return std::make_unique<LoopbackCallRoom>(weak);
    };
}

void LoopbackRoomRegistry::join(LoopbackCallRoom* room) {
    rooms_[room->url_].append(room);
    tellOthers(room, event(RoomEvent::Kind::participantConnected));
}

void LoopbackRoomRegistry::leave(LoopbackCallRoom* room, bool quietly) {
    auto it = rooms_.find(room->url_);
    // A room that is no longer listed, for instance after deleteRoom, returns here, so its
    // departure is not announced twice.
    if (it == rooms_.end() || !it->removeOne(room)) return;
    if (!quietly) tellOthers(room, event(RoomEvent::Kind::participantDisconnected));
    if (it->isEmpty()) rooms_.erase(it);
}

void LoopbackRoomRegistry::tellOthers(const LoopbackCallRoom* room, RoomEvent e) {
    for (LoopbackCallRoom* other : rooms_.value(room->url_))
        if (other != room) other->post(e);
}

// If two members joined with the same token, the one that joined first is returned.
LoopbackCallRoom* LoopbackRoomRegistry::find(const QString& url, const QString& identity) const {
    for (LoopbackCallRoom* room : rooms_.value(url))
        if (room->identity_ == identity) return room;
    return nullptr;
}

void LoopbackRoomRegistry::deleteRoom(const QString& url) {
    // Taking the whole list out first means members get only their own disconnected event, with no
    // participantDisconnected for each other.
    const QList<LoopbackCallRoom*> members = rooms_.take(url);
    for (LoopbackCallRoom* room : members) room->dropped(RoomDisconnectReason::roomDeleted);
}

void LoopbackRoomRegistry::removeParticipant(const QString& url, const QString& identity) {
    LoopbackCallRoom* room = find(url, identity);
    if (!room) return;
    leave(room, false);
    room->dropped(RoomDisconnectReason::participantRemoved);
}

// An unknown identity or a microphone that is already off produces no event. Otherwise the muted
// room gets the event marked local, and the others get it unmarked.
void LoopbackRoomRegistry::muteMicrophone(const QString& url, const QString& identity) {
    LoopbackCallRoom* room = find(url, identity);
    if (!room || !room->microphone_) return;
    room->microphone_ = false;
    RoomEvent local = event(RoomEvent::Kind::trackMuted);
    local.local = true;
    room->post(local);
    tellOthers(room, event(RoomEvent::Kind::trackMuted));
}

LoopbackCallRoom::LoopbackCallRoom(std::weak_ptr<LoopbackRoomRegistry> registry) : registry_(std::move(registry)) {}

LoopbackCallRoom::~LoopbackCallRoom() {
    if (auto registry = registry_.lock(); registry && connected_) registry->leave(this, false);
}

QCoro::Task<> LoopbackCallRoom::connect(QString url, QString token) {
    if (QUrl(url).scheme() != QLatin1String("wss"))
        throw CallRoomError(QStringLiteral("insecure_url"), uiText(call_texts::insecureRoomUrl));
    std::shared_ptr<LoopbackRoomRegistry> registry = registry_.lock();
    if (!registry) throw CallRoomError(QStringLiteral("room_unavailable"), uiText(call_texts::roomUnavailable));
    // A second connect while joined keeps the current room and ignores the new URL and token,
    // though the URL must still be wss.
    if (connected_) co_return;
    // The registry files the room by url_, so this is set before join.
    url_ = std::move(url);
    identity_ = std::move(token);
    connected_ = true;
    registry->join(this);
}

QCoro::Task<> LoopbackCallRoom::disconnect() {
    if (!connected_) co_return;
    if (auto registry = registry_.lock()) registry->leave(this, false);
    dropped(RoomDisconnectReason::clientInitiated);
}

// The flags are cleared before the event is queued, so a handler already sees the room as not
// connected. url_ and identity_ keep their values.
void LoopbackCallRoom::dropped(RoomDisconnectReason reason) {
    connected_ = false;
    microphone_ = false;
    camera_ = false;
    RoomEvent e = event(RoomEvent::Kind::disconnected);
    e.reason = reason;
    post(e);
}

QCoro::Task<> LoopbackCallRoom::setMicrophoneEnabled(bool on) {
    if (!connected_) throw CallRoomError(QStringLiteral("not_connected"), QStringLiteral("the room is not joined"));
    if (microphone_ == on) co_return;
    microphone_ = on;
    // Only the others are told; unlike muteMicrophone, the caller's own room gets no event.
    if (auto registry = registry_.lock())
        registry->tellOthers(this, event(on ? RoomEvent::Kind::trackUnmuted : RoomEvent::Kind::trackMuted));
}

QCoro::Task<> LoopbackCallRoom::setCameraEnabled(bool on) {
    if (!connected_) throw CallRoomError(QStringLiteral("not_connected"), QStringLiteral("the room is not joined"));
    if (camera_ == on) co_return;
    camera_ = on;
    // A camera turned on or off shows up to the others as a track subscribed or unsubscribed, not
    // as a mute change.
    if (auto registry = registry_.lock())
        registry->tellOthers(this, event(on ? RoomEvent::Kind::trackSubscribed : RoomEvent::Kind::trackUnsubscribed));
}

std::vector<RoomParticipant> LoopbackCallRoom::remoteParticipants() const {
    std::vector<RoomParticipant> out;
    std::shared_ptr<LoopbackRoomRegistry> registry = registry_.lock();
    if (!registry || !connected_) return out;
    for (const LoopbackCallRoom* other : registry->rooms_.value(url_))
        if (other != this) out.push_back({other->identity_, other->camera_, false});
    return out;
}

// With context_ as the receiver, Qt discards calls still queued when the room is destroyed, so the
// captured `this` is not used afterwards.
void LoopbackCallRoom::post(RoomEvent e) {
    QMetaObject::invokeMethod(
        context_.get(), [this, e] { events_.publish(e); }, Qt::QueuedConnection);
}

}  // namespace orvel::calls
