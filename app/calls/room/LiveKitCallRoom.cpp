/*
 * Joins a media room through the LiveKit library and carries sound and pictures between it and the
 * machine's devices. Requests go out as protobuf messages, and the slow ones are answered later by
 * an event matched through an async id. Room events and remote frames reach library listeners,
 * which pass them to the main thread; there they update the remotes, subscriptions and video, and
 * listeners of events() are told. connect must succeed before the microphone or camera can be
 * turned on. A weak copy of alive_ tells code resuming after a wait or a thread change whether the
 * room still exists.
 */
#include "calls/room/LiveKitCallRoom.h"

#include <algorithm>
#include <cstring>

#include "calls/CallsLog.h"
#include "calls/CallsTexts.h"
#include "calls/room/UnavailableCallRoom.h"
#include "core/text/AppStrings.h"

namespace orvel::calls {

namespace proto = livekit::proto;
using livekit::FfiHandle;
using livekit::FfiLibrary;

namespace {

// That is 480 samples at 48 kHz. The limit below is ten such frames, 4800 samples or 100 ms of
// sound.
constexpr int kFrameSamples = kCallSampleRate / 100;  // 10 ms
// PCM waiting to be sent beyond this is dropped, oldest first, so the delay cannot grow.
constexpr std::size_t kMaxPendingSamples = 10 * kFrameSamples;
constexpr std::uint32_t kSourceQueueMs = 50;
constexpr std::uint64_t kConnectTimeoutMs = 10'000;

// An unknown reason becomes no reason at all, while a value without its own case counts as a lost
// connection.
std::optional<RoomDisconnectReason> reasonOf(proto::DisconnectReason reason) {
    switch (reason) {
        case proto::UNKNOWN_REASON:
            return std::nullopt;
        case proto::CLIENT_INITIATED:
            return RoomDisconnectReason::clientInitiated;
        case proto::ROOM_DELETED:
        case proto::ROOM_CLOSED:
            return RoomDisconnectReason::roomDeleted;
        case proto::PARTICIPANT_REMOVED:
            return RoomDisconnectReason::participantRemoved;
        case proto::SERVER_SHUTDOWN:
            return RoomDisconnectReason::serverShutdown;
        default:
            return RoomDisconnectReason::connectionLost;
    }
}

QString str(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

LiveKitCallRoom::LiveKitCallRoom(std::shared_ptr<FfiLibrary> library, std::shared_ptr<CallMediaDevices> devices,
                                 CallRoomOptions options)
    : library_(std::move(library)), devices_(std::move(devices)), options_(std::move(options)) {}

// The devices stop first so that no new samples or frames come in, and the room listener goes
// before the leave request so that its answer does not reach a dying object. No disconnected event
// is published on this path.
LiveKitCallRoom::~LiveKitCallRoom() {
    stopLocalMedia();
    if (room_) {
        library_->unlisten(room_.id());
        if (connected_) {
            // Leaves without waiting; the handles go with the room.
            proto::FfiRequest request;
            request.mutable_disconnect()->set_room_handle(room_.id());
            request.mutable_disconnect()->set_reason(proto::CLIENT_INITIATED);
            library_->request(request);
        }
    }
    for (auto& [sid, subscription] : subscriptions_) library_->unlisten(subscription.stream.id());
}

// The caller must have registered asyncId with expect() already. When the request is refused no
// answer will come, so the registration is withdrawn before the error is thrown.
void LiveKitCallRoom::sendAsync(proto::FfiRequest& request, std::uint64_t asyncId) {
    if (!library_->request(request)) {
        library_->forget(asyncId);
        throw CallRoomError(QStringLiteral("room_request_refused"),
                            QStringLiteral("the media library refused a request"));
    }
}

// Does nothing when already joined. Success fills the handles and the list of remotes before
// connected_ is set; a refusal throws with the library's own text and leaves the room unjoined.
QCoro::Task<> LiveKitCallRoom::connect(QString url, QString token) {
    if (connected_) co_return;
    proto::FfiRequest request;
    proto::ConnectRequest* connect = request.mutable_connect();
    connect->set_url(url.toStdString());
    connect->set_token(token.toStdString());
    proto::RoomOptions* room = connect->mutable_options();
    room->set_auto_subscribe(true);
    room->set_adaptive_stream(options_.adaptiveStream);
    room->set_dynacast(options_.dynacast);
    room->set_connect_timeout_ms(kConnectTimeoutMs);
    const std::uint64_t id = library_->nextAsyncId();
    connect->set_request_async_id(id);
    // The waiter is registered before the request goes out, so even an immediate answer finds it.
    FfiLibrary::Reply reply = library_->expect(id);
    sendAsync(request, id);
    const std::weak_ptr<int> alive = alive_;
    // Local copies live in the coroutine's frame and stay usable after the wait, when the members
    // may be gone with the room.
    const std::shared_ptr<FfiLibrary> library = library_;
    const proto::FfiEvent event = co_await reply;
    const proto::ConnectCallback& done = event.connect();
    if (alive.expired()) {
        // The room went while joining: leave what was joined.
        if (done.has_result()) {
            proto::FfiRequest leave;
            leave.mutable_disconnect()->set_room_handle(done.result().room().handle().id());
            leave.mutable_disconnect()->set_reason(proto::CLIENT_INITIATED);
            library->request(leave);
            library->dropHandle(done.result().room().handle().id());
        }
        // Nobody is left to use the room, so the task ends without an error.
        co_return;
    }
    if (!done.has_result()) {
        qCWarning(lcCalls).noquote() << "the room was not joined:" << str(done.error());
        throw CallRoomError(QStringLiteral("room_connect_failed"), str(done.error()));
    }
    const proto::ConnectCallback::Result& result = done.result();
    room_ = FfiHandle(library_, result.room().handle().id());
    local_ = FfiHandle(library_, result.local_participant().handle().id());
    localIdentity_ = str(result.local_participant().info().identity());
    // A room that the server ended keeps its old list, so a second join must start from an empty
    // one.
    remotes_.clear();
    for (const auto& joined : result.participants()) {
        // The participants' own handles are not needed: events name them by identity.
        library_->dropHandle(joined.participant().handle().id());
        Remote remote{str(joined.participant().info().identity()), {}};
        for (const proto::OwnedTrackPublication& p : joined.publications()) {
            library_->dropHandle(p.handle().id());
            // The source follows from the kind alone: video is listed as the camera and anything
            // else as the microphone.
            const bool video = p.info().kind() == proto::KIND_VIDEO;
            remote.publications[str(p.info().sid())] = {video ? RoomTrackSource::camera : RoomTrackSource::microphone,
                                                        video, p.info().muted()};
        }
        remotes_.push_back(std::move(remote));
    }
    connected_ = true;
    // Lets this join report its own end, after an earlier one may have used up the report.
    disconnectReported_ = false;
    // The event is copied into the posted call because the reference serves just the listener's
    // run. alive is tested inside that call, since the room can go between posting and running.
    library_->listen(room_.id(), [library = library_, alive, this](const proto::FfiEvent& e) {
        library->toMainThread([alive, this, e] {
            if (!alive.expired()) onRoomEvent(e.room_event());
        });
    });
    // The library holds the room's events until it is told the listener is in place.
    proto::FfiRequest ready;
    ready.mutable_ready_for_room_event()->set_room_handle(room_.id());
    library_->request(ready);
    qCInfo(lcCalls) << "joined the room with" << remotes_.size() << "other participants";
}

// Also finishes a room that the server has already ended: connected_ is false then, so the leave
// request is skipped and the clean-up alone runs. Without a room handle there is nothing to do,
// which makes a second call after completion harmless.
QCoro::Task<> LiveKitCallRoom::disconnect() {
    if (!room_) co_return;
    stopLocalMedia();
    const std::weak_ptr<int> alive = alive_;
    if (connected_) {
        // Cleared before the wait so that samples and frames arriving meanwhile are dropped. The
        // library's own disconnected event then finds the room not connected and leaves the report
        // to this method, which gives clientInitiated as the reason.
        connected_ = false;
        proto::FfiRequest request;
        const std::uint64_t id = library_->nextAsyncId();
        request.mutable_disconnect()->set_room_handle(room_.id());
        request.mutable_disconnect()->set_request_async_id(id);
        request.mutable_disconnect()->set_reason(proto::CLIENT_INITIATED);
        FfiLibrary::Reply reply = library_->expect(id);
        if (library_->request(request))
            co_await reply;
        else
            library_->forget(id);
        if (alive.expired()) co_return;
    }
    // The listener is removed while room_ still holds the id it was registered under.
    library_->unlisten(room_.id());
    dropSubscriptions();
    remotes_.clear();
    mic_ = {};
    camera_ = {};
    local_.reset();
    room_.reset();
    video_.clear();
    reportDisconnected(RoomDisconnectReason::clientInitiated);
}

// The microphone and camera setters call this first. They are coroutines, so the error reaches the
// caller when it awaits the task.
void LiveKitCallRoom::requireConnected() const {
    if (!connected_) throw CallRoomError(QStringLiteral("not_connected"), QStringLiteral("the room is not joined"));
}

void LiveKitCallRoom::post(RoomEvent::Kind kind, bool local, RoomTrackSource source) {
    RoomEvent e;
    e.kind = kind;
    e.local = local;
    e.source = source;
    events_.publish(e);
}

// Both disconnect() and the library's event can end the same room, and the flag lets one report
// through for each join. It is set before publishing, so a listener that calls back into the room
// finds it already set.
void LiveKitCallRoom::reportDisconnected(std::optional<RoomDisconnectReason> reason) {
    if (disconnectReported_) return;
    disconnectReported_ = true;
    RoomEvent e;
    e.kind = RoomEvent::Kind::disconnected;
    e.reason = reason;
    events_.publish(e);
}

// The pointer leads into the vector and is valid just until remotes_ is next changed.
LiveKitCallRoom::Remote* LiveKitCallRoom::findRemote(const QString& identity) {
    auto it = std::find_if(remotes_.begin(), remotes_.end(), [&](const Remote& r) { return r.identity == identity; });
    return it == remotes_.end() ? nullptr : &*it;
}

std::optional<LiveKitCallRoom::Publication> LiveKitCallRoom::publication(const QString& identity,
                                                                         const QString& sid) const {
    for (const Remote& remote : remotes_)
        if (remote.identity == identity) {
            auto it = remote.publications.find(sid);
            if (it != remote.publications.end()) return it->second;
        }
    return std::nullopt;
}

// Runs on the main thread. Where a case both changes the room's records and posts an event, the
// records change first, so a listener that asks for remoteParticipants() at once sees the new
// list.
void LiveKitCallRoom::onRoomEvent(const proto::RoomEvent& event) {
    using K = RoomEvent::Kind;
    using E = proto::RoomEvent;
    switch (event.message_case()) {
        case E::kParticipantConnected: {
            library_->dropHandle(event.participant_connected().info().handle().id());
            const QString identity = str(event.participant_connected().info().info().identity());
            // The identity may already be listed, for instance because a published track named it
            // first. The test keeps one entry per person, while the event is posted in either
            // case.
            if (!findRemote(identity)) remotes_.push_back({identity, {}});
            post(K::participantConnected);
            break;
        }
        case E::kParticipantDisconnected: {
            const QString identity = str(event.participant_disconnected().participant_identity());
            std::erase_if(remotes_, [&](const Remote& r) { return r.identity == identity; });
            // Subscriptions are keyed by track, and one person can have sound and video, so the
            // whole map is searched. The listener is removed before the erase takes away the
            // stream handle that holds its id.
            for (auto it = subscriptions_.begin(); it != subscriptions_.end();) {
                if (it->second.identity == identity) {
                    library_->unlisten(it->second.stream.id());
                    it = subscriptions_.erase(it);
                } else {
                    ++it;
                }
            }
            video_.removeRemote(identity);
            post(K::participantDisconnected);
            break;
        }
        case E::kTrackPublished: {
            const proto::OwnedTrackPublication& p = event.track_published().publication();
            library_->dropHandle(p.handle().id());
            const QString identity = str(event.track_published().participant_identity());
            Remote* remote = findRemote(identity);
            // A track can be announced for an identity that is not listed yet. The entry made here
            // gets its pointer after push_back, because growing the vector may move its elements.
            if (!remote) {
                remotes_.push_back({identity, {}});
                remote = &remotes_.back();
            }
            const bool video = p.info().kind() == proto::KIND_VIDEO;
            remote->publications[str(p.info().sid())] = {video ? RoomTrackSource::camera : RoomTrackSource::microphone,
                                                         video, p.info().muted()};
            break;
        }
        case E::kTrackUnpublished:
            if (Remote* remote = findRemote(str(event.track_unpublished().participant_identity())))
                remote->publications.erase(str(event.track_unpublished().publication_sid()));
            break;
        case E::kTrackSubscribed:
            subscribe(str(event.track_subscribed().participant_identity()), event.track_subscribed().track());
            break;
        case E::kTrackUnsubscribed: {
            const QString sid = str(event.track_unsubscribed().track_sid());
            auto it = subscriptions_.find(sid);
            if (it == subscriptions_.end()) break;
            // Copied out because the erase below invalidates the iterator, while the identity and
            // kind are still needed for the picture and the event.
            const bool video = it->second.video;
            const QString identity = it->second.identity;
            library_->unlisten(it->second.stream.id());
            subscriptions_.erase(it);
            if (video) video_.removeRemote(identity);
            post(K::trackUnsubscribed, false, video ? RoomTrackSource::camera : RoomTrackSource::microphone);
            break;
        }
        case E::kTrackMuted:
        case E::kTrackUnmuted: {
            const bool muted = event.message_case() == E::kTrackMuted;
            const QString identity =
                str(muted ? event.track_muted().participant_identity() : event.track_unmuted().participant_identity());
            const QString sid = str(muted ? event.track_muted().track_sid() : event.track_unmuted().track_sid());
            const bool local = identity == localIdentity_;
            // The default stands for a local track that is not the camera, and for a remote one
            // whose publication is not listed.
            RoomTrackSource source = RoomTrackSource::microphone;
            if (local) {
                if (sid == camera_.sid) source = RoomTrackSource::camera;
                // A moderator's mute: the microphone stops feeding the track.
                if (muted && sid == mic_.sid && !mic_.muted) {
                    // The flag is set directly and not through mute(), since the event says that
                    // the track is muted already. A later setMicrophoneEnabled(true) then reopens
                    // the device and unmutes the same track. After the user's own mute the flag is
                    // already set, so this block is skipped.
                    mic_.muted = true;
                    microphone_.reset();
                    pcm_.clear();
                }
            } else if (Remote* remote = findRemote(identity)) {
                auto it = remote->publications.find(sid);
                if (it != remote->publications.end()) {
                    it->second.muted = muted;
                    source = it->second.source;
                }
            }
            post(muted ? K::trackMuted : K::trackUnmuted, local, source);
            break;
        }
        case E::kActiveSpeakersChanged:
            post(K::activeSpeakersChanged);
            break;
        case E::kConnectionStateChanged:
            // Two kinds of event can announce the same interruption. reconnecting_ lets the first
            // one through and also keeps reconnected from being posted without a reconnecting
            // before it.
            if (event.connection_state_changed().state() == proto::CONN_RECONNECTING && !reconnecting_) {
                reconnecting_ = true;
                post(K::reconnecting);
            }
            break;
        case E::kReconnecting:
            if (!reconnecting_) {
                reconnecting_ = true;
                post(K::reconnecting);
            }
            break;
        case E::kReconnected:
            if (reconnecting_) {
                reconnecting_ = false;
                post(K::reconnected);
            }
            break;
        case E::kDisconnected: {
            // False when disconnect() is already under way or the end has been handled, and then
            // no reason is reported from here. room_ stays set, so a later disconnect() can still
            // release what is left.
            const bool wasConnected = connected_;
            connected_ = false;
            reconnecting_ = false;
            stopLocalMedia();
            dropSubscriptions();
            video_.clear();
            if (wasConnected) reportDisconnected(reasonOf(event.disconnected().reason()));
            break;
        }
        default:
            break;
    }
}

// For the end of the whole room. When one track ends, its entry is erased with the track handle
// still held by its wrapper; here that handle is given up first.
void LiveKitCallRoom::dropSubscriptions() {
    for (auto& [sid, subscription] : subscriptions_) {
        library_->unlisten(subscription.stream.id());
        // A room that went has taken its remote tracks with it.
        subscription.track.release();
    }
    subscriptions_.clear();
}

// Opens a stream for a remote track, video as RGBA pictures and sound as mono at the call's rate,
// and listens to it. This runs on the main thread, so frames passed there meanwhile are handled
// after the subscription is stored.
void LiveKitCallRoom::subscribe(const QString& identity, const proto::OwnedTrack& track) {
    const QString sid = str(track.info().sid());
    const bool video = track.info().kind() == proto::KIND_VIDEO;
    Subscription subscription;
    subscription.identity = identity;
    subscription.video = video;
    subscription.track = FfiHandle(library_, track.handle().id());
    proto::FfiRequest request;
    if (video) {
        proto::NewVideoStreamRequest* stream = request.mutable_new_video_stream();
        stream->set_track_handle(track.handle().id());
        stream->set_type(proto::VIDEO_STREAM_NATIVE);
        stream->set_format(proto::RGBA);
        stream->set_normalize_stride(true);
    } else {
        proto::NewAudioStreamRequest* stream = request.mutable_new_audio_stream();
        stream->set_track_handle(track.handle().id());
        stream->set_type(proto::AUDIO_STREAM_NATIVE);
        stream->set_sample_rate(kCallSampleRate);
        stream->set_num_channels(1);
        // Without a speaker the track is still followed, and its samples are dropped on arrival.
        if (devices_) subscription.speaker = devices_->openSpeaker();
    }
    const std::optional<proto::FfiResponse> response = library_->request(request);
    // Nothing has been stored yet, so returning lets go of the track handle and any speaker opened
    // above, and no event is posted.
    if (!response) {
        qCWarning(lcCalls) << "a remote track could not be followed";
        return;
    }
    const std::uint64_t streamId = video ? response->new_video_stream().stream().handle().id()
                                         : response->new_audio_stream().stream().handle().id();
    subscription.stream = FfiHandle(library_, streamId);
    const std::weak_ptr<int> alive = alive_;
    if (video) {
        // The picture is built over the library's memory, so copy() must come before the buffer's
        // handle is dropped. The handle is dropped for an unusable frame as well; otherwise such
        // buffers would pile up.
        library_->listen(streamId, [library = library_, alive, this, identity](const proto::FfiEvent& e) {
            const proto::VideoStreamEvent& v = e.video_stream_event();
            if (!v.has_frame_received()) return;
            const proto::OwnedVideoBuffer& buffer = v.frame_received().buffer();
            const proto::VideoBufferInfo& info = buffer.info();
            QImage frame;
            if (info.type() == proto::RGBA && info.data_ptr() != 0 && info.width() > 0 && info.height() > 0) {
                // A stride of zero is taken as tightly packed rows at four bytes a pixel: a width
                // of 640 gives 2560 bytes.
                const int stride = info.stride() ? int(info.stride()) : int(info.width()) * 4;
                frame = QImage(reinterpret_cast<const uchar*>(info.data_ptr()), int(info.width()), int(info.height()),
                               stride, QImage::Format_RGBA8888)
                            .copy();
            }
            library->dropHandle(buffer.handle().id());
            if (frame.isNull()) return;
            library->toMainThread([alive, this, identity, frame = std::move(frame)] {
                // connected_ is tested as well, so a frame still queued when the room ends does
                // not bring a picture back after video_.clear().
                if (!alive.expired() && connected_) video_.setRemote(identity, frame);
            });
        });
    } else {
        library_->listen(streamId, [library = library_, alive, this, sid](const proto::FfiEvent& e) {
            const proto::AudioStreamEvent& a = e.audio_stream_event();
            if (!a.has_frame_received()) return;
            const proto::OwnedAudioFrameBuffer& buffer = a.frame_received().frame();
            const proto::AudioFrameBufferInfo& info = buffer.info();
            const int channels = std::max(1, int(info.num_channels()));
            // Starts as zeros, so a frame without data plays as silence of the same length.
            std::vector<std::int16_t> pcm(info.samples_per_channel());
            if (info.data_ptr() != 0) {
                const auto* data = reinterpret_cast<const std::int16_t*>(info.data_ptr());
                // Samples are interleaved by channel and the first channel is taken: with two
                // channels, output sample 3 comes from position 6.
                for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = data[i * channels];
            }
            library->dropHandle(buffer.handle().id());
            library->toMainThread([alive, this, sid, pcm = std::move(pcm)] {
                if (alive.expired()) return;
                // Looked up again by sid because the track may have ended while the samples were
                // queued; they are then dropped.
                auto it = subscriptions_.find(sid);
                if (it != subscriptions_.end() && it->second.speaker)
                    it->second.speaker->write(pcm.data(), int(pcm.size()));
            });
        });
    }
    subscriptions_[sid] = std::move(subscription);
    post(RoomEvent::Kind::trackSubscribed, false, video ? RoomTrackSource::camera : RoomTrackSource::microphone);
}

std::vector<RoomParticipant> LiveKitCallRoom::remoteParticipants() const {
    std::vector<RoomParticipant> out;
    // After the server ends the room remotes_ is still filled, so the flag decides whether anyone
    // is shown.
    if (!connected_) return out;
    for (const Remote& remote : remotes_) {
        RoomParticipant p{remote.identity, false, false};
        for (const auto& [sid, publication] : remote.publications)
            if (publication.source == RoomTrackSource::camera) {
                p.hasCamera = true;
                p.cameraMuted = publication.muted;
            }
        out.push_back(p);
    }
    return out;
}

// Closes the devices but leaves the published tracks as they are. The waiting samples go too, or
// old sound would be sent first when the microphone comes back.
void LiveKitCallRoom::stopLocalMedia() {
    microphone_.reset();
    cameraInput_.reset();
    pcm_.clear();
}

// Makes a source, then a track fed by it, then publishes that track and waits for the answer.
// Until all three succeed the handles stay in local variables and the given LocalTrack is
// untouched, so after a failure the next attempt starts from the beginning.
QCoro::Task<> LiveKitCallRoom::publish(LocalTrack& local, bool camera) {
    proto::FfiRequest sourceRequest;
    if (camera) {
        proto::NewVideoSourceRequest* source = sourceRequest.mutable_new_video_source();
        source->set_type(proto::VIDEO_SOURCE_NATIVE);
        source->mutable_resolution()->set_width(options_.camera.width);
        source->mutable_resolution()->set_height(options_.camera.height);
    } else {
        proto::NewAudioSourceRequest* source = sourceRequest.mutable_new_audio_source();
        source->set_type(proto::AUDIO_SOURCE_NATIVE);
        source->mutable_options()->set_echo_cancellation(options_.echoCancellation);
        source->mutable_options()->set_noise_suppression(options_.noiseSuppression);
        source->mutable_options()->set_auto_gain_control(options_.autoGainControl);
        source->set_sample_rate(kCallSampleRate);
        source->set_num_channels(1);
        // 50 ms holds 2400 samples, five frames of the size sent below.
        source->set_queue_size_ms(kSourceQueueMs);
    }
    const QString failed = QStringLiteral("publish_failed");
    std::optional<proto::FfiResponse> response = library_->request(sourceRequest);
    if (!response) throw CallRoomError(failed, QStringLiteral("no media source"));
    FfiHandle source(library_, camera ? response->new_video_source().source().handle().id()
                                      : response->new_audio_source().source().handle().id());

    proto::FfiRequest trackRequest;
    if (camera) {
        trackRequest.mutable_create_video_track()->set_name("camera");
        trackRequest.mutable_create_video_track()->set_source_handle(source.id());
    } else {
        trackRequest.mutable_create_audio_track()->set_name("microphone");
        trackRequest.mutable_create_audio_track()->set_source_handle(source.id());
    }
    response = library_->request(trackRequest);
    if (!response) throw CallRoomError(failed, QStringLiteral("no media track"));
    const proto::OwnedTrack& owned =
        camera ? response->create_video_track().track() : response->create_audio_track().track();
    FfiHandle track(library_, owned.handle().id());

    proto::FfiRequest publishRequest;
    proto::PublishTrackRequest* publish = publishRequest.mutable_publish_track();
    publish->set_local_participant_handle(local_.id());
    publish->set_track_handle(track.id());
    proto::TrackPublishOptions* options = publish->mutable_options();
    if (camera) {
        options->set_source(proto::SOURCE_CAMERA);
        options->set_video_codec(proto::VP8);
        options->set_simulcast(true);
        // The limits come from options_.publish, by default 500 kbit/s and 15 fps, and not from
        // the camera's own settings, which give just the source's resolution.
        options->mutable_video_encoding()->set_max_bitrate(std::uint64_t(options_.publish.maxBitrate));
        options->mutable_video_encoding()->set_max_framerate(options_.publish.maxFps);
    } else {
        options->set_source(proto::SOURCE_MICROPHONE);
    }
    const std::uint64_t id = library_->nextAsyncId();
    publish->set_request_async_id(id);
    FfiLibrary::Reply reply = library_->expect(id);
    sendAsync(publishRequest, id);
    const std::weak_ptr<int> alive = alive_;
    const proto::FfiEvent event = co_await reply;
    // local refers to a member of the room, so it must not be touched once the room is gone.
    if (alive.expired()) co_return;
    if (!event.publish_track().has_publication()) {
        qCWarning(lcCalls).noquote() << "a track was not published:" << str(event.publish_track().error());
        throw CallRoomError(failed, str(event.publish_track().error()));
    }
    // The room can be left during the wait. Storing the track then would make the next turn-on
    // unmute a track of the old room.
    if (!connected_) throw CallRoomError(QStringLiteral("not_connected"), QStringLiteral("the room was left"));
    // Samples and camera frames are dropped while the source is empty, so sending starts after
    // this assignment.
    local.source = std::move(source);
    local.track = std::move(track);
    // Events name the publication by its sid; its handle is not needed.
    library_->dropHandle(event.publish_track().publication().handle().id());
    // This sid is how the mute events tell the local camera from the microphone.
    local.sid = str(event.publish_track().publication().info().sid());
    local.muted = false;
}

// The flag changes after the library has accepted the request, so a refused one throws and leaves
// the flag at the old value.
void LiveKitCallRoom::mute(LocalTrack& local, bool muted) {
    proto::FfiRequest request;
    request.mutable_local_track_mute()->set_track_handle(local.track.id());
    request.mutable_local_track_mute()->set_mute(muted);
    if (!library_->request(request))
        throw CallRoomError(QStringLiteral("publish_failed"), QStringLiteral("the track could not be muted"));
    local.muted = muted;
}

// Turning off closes the device and mutes the track but keeps it published, so turning on again
// needs an unmute and no new publication. Turning off a microphone that was not published, or is
// muted already, does nothing.
QCoro::Task<> LiveKitCallRoom::setMicrophoneEnabled(bool on) {
    requireConnected();
    if (!on) {
        if (!mic_.track || mic_.muted) co_return;
        microphone_.reset();
        pcm_.clear();
        mute(mic_, true);
        co_return;
    }
    // The device is part of the test: a track left unmuted after its device was closed goes on,
    // and just the device is reopened.
    if (mic_.track && !mic_.muted && microphone_) co_return;
    const std::weak_ptr<int> alive = alive_;
    if (!microphone_) {
        // Opened before publishing, so a machine without a microphone fails before others see a
        // track. The callback may hold a bare this because the room owns the device and the device
        // stops when destroyed.
        microphone_ = devices_ ? devices_->openMicrophone([this](const std::int16_t* samples, int count) {
            onMicrophoneSamples(samples, count);
        })
                               : nullptr;
        if (!microphone_)
            throw CallRoomError(QStringLiteral("microphone_unavailable"), QStringLiteral("no microphone"));
    }
    if (!mic_.track) {
        try {
            co_await publish(mic_, false);
        } catch (...) {
            // A failed publication must not leave the microphone running. The room may have gone
            // during the wait, so the member is touched only while alive holds.
            if (!alive.expired()) microphone_.reset();
            throw;
        }
    } else if (mic_.muted) {
        mute(mic_, false);
    }
}

// Follows the same steps as the microphone, with the local picture added.
QCoro::Task<> LiveKitCallRoom::setCameraEnabled(bool on) {
    requireConnected();
    if (!on) {
        if (!camera_.track || camera_.muted) co_return;
        cameraInput_.reset();
        mute(camera_, true);
        // An empty image takes the user's own last picture off the screen.
        video_.setLocal({});
        co_return;
    }
    if (camera_.track && !camera_.muted && cameraInput_) co_return;
    const std::weak_ptr<int> alive = alive_;
    // A device that is still open is used again, so a repeated turn-on does not open the camera
    // twice.
    if (!cameraInput_) {
        const QSize size(options_.camera.width, options_.camera.height);
        cameraInput_ = devices_ ? devices_->openCamera(options_.frontCamera, size, options_.cameraCaptureFps,
                                                       [this](const QImage& frame) { onCameraFrame(frame); })
                                : nullptr;
        if (!cameraInput_) throw CallRoomError(QStringLiteral("camera_unavailable"), QStringLiteral("no camera"));
    }
    if (!camera_.track) {
        try {
            co_await publish(camera_, true);
        } catch (...) {
            if (!alive.expired()) cameraInput_.reset();
            throw;
        }
    } else if (camera_.muted) {
        mute(camera_, false);
    }
}

// Chunks come in any length and are collected here until sendAudioFrames can cut full frames from
// them. Samples that arrive before the track is published, while it is muted or after the room has
// ended are dropped.
void LiveKitCallRoom::onMicrophoneSamples(const std::int16_t* samples, int count) {
    if (!mic_.source || mic_.muted || !connected_) return;
    pcm_.insert(pcm_.end(), samples, samples + count);
    // With 4700 samples waiting, a chunk of 480 makes 5180; the oldest 380 go and 4800 remain.
    if (pcm_.size() > kMaxPendingSamples) pcm_.erase(pcm_.begin(), pcm_.end() - kMaxPendingSamples);
    sendAudioFrames();
}

// Sends one 10 ms frame at a time and lets the library's callback send the next, which keeps the
// frames in order. Of 1000 waiting samples two frames of 480 go out one after the other, and 40
// stay until another chunk fills them up.
void LiveKitCallRoom::sendAudioFrames() {
    if (frameInFlight_ || pcm_.size() < std::size_t(kFrameSamples) || !mic_.source) return;
    // The library reads the frame until it calls back, so the buffer is kept for it until then.
    auto frame = std::make_shared<std::vector<std::int16_t>>(pcm_.begin(), pcm_.begin() + kFrameSamples);
    pcm_.erase(pcm_.begin(), pcm_.begin() + kFrameSamples);
    const std::uint64_t id = library_->nextAsyncId();
    proto::FfiRequest request;
    proto::CaptureAudioFrameRequest* capture = request.mutable_capture_audio_frame();
    capture->set_source_handle(mic_.source.id());
    capture->set_request_async_id(id);
    proto::AudioFrameBufferInfo* info = capture->mutable_buffer();
    info->set_data_ptr(reinterpret_cast<std::uintptr_t>(frame->data()));
    info->set_num_channels(1);
    info->set_sample_rate(kCallSampleRate);
    info->set_samples_per_channel(kFrameSamples);
    library_->onCallback(
        id, context_.get(),
        [this](const proto::FfiEvent&) {
            frameInFlight_ = false;
            sendAudioFrames();
        },
        frame);
    // The refused frame is lost, since its samples have left pcm_ already. frameInFlight_ is still
    // false, so the next microphone chunk tries again.
    if (!library_->request(request)) {
        library_->forget(id);
        return;
    }
    frameInFlight_ = true;
}

// Caps the rate, converts the frame to RGBA and gives it both to the published track and to the
// local picture, so the user sees the same frames that are offered for sending.
void LiveKitCallRoom::onCameraFrame(const QImage& frame) {
    if (!camera_.source || camera_.muted || !connected_ || frame.isNull()) return;
    // Started by the first usable frame; the same clock gives the timestamps sent and the spacing
    // test below.
    if (!cameraClock_.isValid()) cameraClock_.start();
    const qint64 nowUs = cameraClock_.nsecsElapsed() / 1000;
    // The capture frame rate is capped.
    const qint64 spacingUs = 1'000'000 / std::max(1, options_.cameraCaptureFps);
    // A negative last time means no frame has passed yet. At 15 fps the spacing is 66666 us and
    // nine tenths of it 59999, so a frame 50 ms after the last is dropped and one after 60 ms
    // passes. The tenth keeps a slightly early frame from being lost.
    if (lastCameraFrameUs_ >= 0 && nowUs - lastCameraFrameUs_ < spacingUs * 9 / 10) return;
    lastCameraFrameUs_ = nowUs;
    // The request carries just the address of these pixels, so the image must live until request()
    // returns.
    const QImage rgba = frame.convertToFormat(QImage::Format_RGBA8888);
    proto::FfiRequest request;
    proto::CaptureVideoFrameRequest* capture = request.mutable_capture_video_frame();
    capture->set_source_handle(camera_.source.id());
    capture->set_timestamp_us(nowUs);
    capture->set_rotation(proto::VIDEO_ROTATION_0);
    proto::VideoBufferInfo* info = capture->mutable_buffer();
    info->set_type(proto::RGBA);
    info->set_width(std::uint32_t(rgba.width()));
    info->set_height(std::uint32_t(rgba.height()));
    info->set_data_ptr(reinterpret_cast<std::uintptr_t>(rgba.constBits()));
    info->set_stride(std::uint32_t(rgba.bytesPerLine()));
    // The library converts the frame before it answers.
    library_->request(request);
    video_.setLocal(rgba);
}

// The library is looked up when a room is made, not when the factory is. Without it the caller
// still gets a room object, an UnavailableCallRoom, and needs no null test.
CallRoomFactory liveKitCallRoomFactory(std::shared_ptr<CallMediaDevices> devices) {
    return [devices](const CallRoomOptions& options) -> std::unique_ptr<CallRoom> {
        std::shared_ptr<FfiLibrary> library = FfiLibrary::shared();
        if (!library) return std::make_unique<UnavailableCallRoom>();
        return std::make_unique<LiveKitCallRoom>(library, devices, options);
    };
}

// The machine's devices are fetched inside the lambda, after the library is found, so building the
// factory does not load the media module.
CallRoomFactory liveKitCallRoomFactory() {
    return [](const CallRoomOptions& options) -> std::unique_ptr<CallRoom> {
        std::shared_ptr<FfiLibrary> library = FfiLibrary::shared();
        if (!library) return std::make_unique<UnavailableCallRoom>();
        return std::make_unique<LiveKitCallRoom>(library, systemCallMediaDevices(), options);
    };
}

}  // namespace orvel::calls
