/*
 * Holds one media room at a time and translates its events into session events. Each join creates
 * its own Held, and held_ points to the current one. Coroutines keep their own pointer and compare
 * it with held_ after a suspension, which is how they notice that the room was closed or replaced
 * meanwhile. room_ mirrors the held room for the simple accessors and must change together with
 * held_.
 */
#include "calls/session/CallSession.h"

#include <QUrl>

#include "calls/CallsLog.h"
#include "calls/CallsTexts.h"
#include "core/text/AppStrings.h"

namespace orvel::calls {

// One join's room and event subscription; the address of this object is what tells one join from
// another.
struct CallSession::Held {
    std::shared_ptr<CallRoom> room;
    chats::EventStream<RoomEvent>::Subscription listener;
};

CallSession::CallSession(CallRoomFactory rooms, CallRoomOptions options)
    : rooms_(std::move(rooms)),
      options_(std::move(options)),
      events_(std::make_shared<chats::EventStream<CallSessionEvent>>()) {}

CallSession::~CallSession() {
    // The listener's callback holds `this`, so it must not outlive the session. Leaving the room
    // needs a co_await and is therefore left to closeCallSession().
    if (held_) held_->listener.cancel();
}

QCoro::Task<> CallSession::connectCallSession(CallTicket ticket, bool camera, bool microphone) {
    if (QUrl(ticket.livekitUrl).scheme() != QLatin1String("wss"))
        throw CallRoomError(QStringLiteral("insecure_url"), uiText(call_texts::insecureRoomUrl));
    if (roomUrlAllowed_ && !roomUrlAllowed_(QUrl(ticket.livekitUrl))) {
        qCWarning(lcCalls) << "a room address outside the pinned hosts was refused";
        throw CallRoomError(QStringLiteral("insecure_url"), uiText(call_texts::insecureRoomUrl));
    }
    co_await closeCallSession();
    auto held = std::make_shared<Held>();
    held->room = std::shared_ptr<CallRoom>(rooms_(options_));
    // The callback holds the Held weakly, because the Held owns the subscription and a strong
    // pointer would form a cycle. The comparison drops events from a room that has since been
    // replaced.
    held->listener = held->room->events().listen([this, weak = std::weak_ptr<Held>(held)](const RoomEvent& e) {
        if (weak.lock() == held_) onRoomEvent(e);
    });
    // Set before connecting, so that a close during the join finds this room. If connect() throws,
    // the Held stays in place until the next close or join.
    held_ = held;
    room_ = held->room.get();
    qCInfo(lcCalls) << "joining the room of" << ticket.toString();
    co_await held->room->connect(ticket.livekitUrl, ticket.token);
    // Closed (or replaced) while joining: leave what was just joined and stop.
    if (held_ != held) {
        co_await held->room->disconnect();
        co_return;
    }
    if (microphone) co_await enableDevice(held, false);
    // Starting the microphone may have suspended, so the room is checked again before the camera
    // and before publishing.
    if (camera && held_ == held) co_await enableDevice(held, true);
    if (held_ == held) publishParticipants();
}

QCoro::Task<> CallSession::enableDevice(std::shared_ptr<Held> held, bool camera) {
    try {
        if (camera)
            co_await held->room->setCameraEnabled(true);
        else
            co_await held->room->setMicrophoneEnabled(true);
    } catch (...) {
        // A device failure does not end the call: it becomes an event, and only while this room is
        // still the current one.
        if (held_ == held) events_->publish(SessionDeviceFailed{camera});
        co_return;
    }
    // Closed while the device started: the room was left already, the device goes with it.
    if (held_ != held) {
        if (camera)
            co_await held->room->setCameraEnabled(false);
        else
            co_await held->room->setMicrophoneEnabled(false);
    }
}

QCoro::Task<> CallSession::closeCallSession() {
    // Clearing held_ before the first suspension makes a second close return at once and lets a
    // join in progress see that it was overtaken.
    std::shared_ptr<Held> held = std::exchange(held_, nullptr);
    room_ = nullptr;
    if (!held) co_return;
    // Cancelled before disconnecting, so the events of a deliberate leave are not published.
    held->listener.cancel();
    co_await held->room->disconnect();
}

QCoro::Task<> CallSession::setSessionMicrophone(bool on) {
    if (!held_ || !held_->room->hasLocalParticipant()) co_return;
    // The copy keeps the room alive if the session closes during the wait.
    std::shared_ptr<CallRoom> room = held_->room;
    co_await room->setMicrophoneEnabled(on);
}

QCoro::Task<> CallSession::setSessionCamera(bool on) {
    if (!held_ || !held_->room->hasLocalParticipant()) co_return;
    std::shared_ptr<CallRoom> room = held_->room;
    co_await room->setCameraEnabled(on);
}

std::vector<CallParticipant> CallSession::currentParticipants() const {
    std::vector<CallParticipant> out;
    if (!room_) return out;
    for (const RoomParticipant& p : room_->remoteParticipants())
        out.push_back({p.identity, p.hasCamera && !p.cameraMuted});
    return out;
}

void CallSession::publishParticipants() {
    if (events_->isClosed()) return;
    events_->publish(SessionParticipants{currentParticipants()});
}

void CallSession::onRoomEvent(const RoomEvent& e) {
    using K = RoomEvent::Kind;
    switch (e.kind) {
        case K::reconnecting:
            events_->publish(SessionReconnecting{});
            break;
        case K::reconnected:
            events_->publish(SessionReconnected{});
            break;
        case K::disconnected: {
            const bool removed = e.reason == RoomDisconnectReason::participantRemoved;
            // No reason at all counts as a failure. For example, participantRemoved gives failed =
            // false and removed = true, while roomDeleted gives false for both.
            const bool failed = !e.reason || (*e.reason != RoomDisconnectReason::clientInitiated &&
                                              *e.reason != RoomDisconnectReason::roomDeleted && !removed);
            events_->publish(SessionDisconnected{failed, removed});
            break;
        }
        case K::trackMuted:
            if (e.local && e.source == RoomTrackSource::microphone) events_->publish(SessionMicMuted{});
            // Any mute republishes the list, since a muted remote camera turns that participant's
            // cameraOn to false.
            publishParticipants();
            break;
        case K::trackUnmuted:
        case K::participantConnected:
        case K::participantDisconnected:
        case K::trackSubscribed:
        case K::trackUnsubscribed:
        case K::activeSpeakersChanged:
            publishParticipants();
            break;
    }
}

QCoro::Task<> CallSession::dispose() {
    // The room goes first and the stream last, so the stream is still open while the room is being
    // left.
    co_await closeCallSession();
    events_->close();
}

}  // namespace orvel::calls
