/*
 * Plays voice messages one at a time and publishes what is loading, playing, played and how far
 * each has got. play() finds the bytes, hands them to the backend and starts a timer chain in
 * which poll() records the position and arms the next shot. When the backend reports the end,
 * onDone() rewinds the message and continueAfter() plays the next voice message in the chat. State
 * is replaced as a whole through setState(). Because the coroutines can resume after another tap
 * or after destruction, they check for both before writing.
 */
#include "media/voice/MediaPlayerController.h"

#include <QPointer>
#include <algorithm>

#include "chats/repository/ChatRepositoryProviders.h"
#include "core/async/Spawn.h"
#include "core/providers/AppProviders.h"
#include "data/net/ApiException.h"
#include "media/MediaLog.h"
#include "media/MediaTexts.h"
#include "media/api/MediaApi.h"
#include "media/api/MediaProviders.h"
#include "media/cache/MediaBytesCache.h"
#include "media/cache/OwnFiles.h"
#include "media/voice/MediaPlayerBackend.h"
#include "media/voice/PlatformMediaPlayer.h"

namespace orvel::media {

MediaPlayerController::MediaPlayerController(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    Q_ASSERT(services_.timers);
    connect(services_.backend.get(), &MediaPlayerBackend::finished, this, &MediaPlayerController::onDone);
}

MediaPlayerController::~MediaPlayerController() {
    *alive_ = false;
    stopPoll();
}

void MediaPlayerController::setState(MediaPlayerState state) {
    state_ = std::move(state);
    emit changed();
}

// Returns text to show the user when playback could not start, and nullopt on success, on pause
// and when a later tap took over. The arguments are taken by value because the coroutine still
// needs them after it suspends.
QCoro::Task<std::optional<QString>> MediaPlayerController::play(data::Attachment attachment, QString chatId,
                                                                QString messageId) {
    const QString id = attachment.id;
    QPointer<MediaPlayerController> self(this);
    // A local reference keeps the backend alive across the awaits even if the controller is
    // destroyed meanwhile.
    std::shared_ptr<MediaPlayerBackend> backend = services_.backend;
    // A tap on the message already playing is a pause. The exact position is asked for and stored,
    // so the next tap resumes from there.
    if (state_.playing == id) {
        backend->pause();
        stopPoll();
        const MediaPosition position = co_await backend->position();
        if (!self) co_return std::nullopt;
        MediaPlayerState next = state_;
        next.positions[id] = position.positionMs;
        next.playing.reset();
        setState(std::move(next));
        co_return std::nullopt;
    }
    // The interrupted message keeps the position from its last poll or seek.
    if (state_.playing) {
        backend->pause();
        stopPoll();
    }
    // Each start takes a new number. If tap 1 is still downloading when tap 2 arrives, taps_
    // becomes 2 and tap 1 sees on resuming that it no longer counts.
    const quint64 tap = ++taps_;
    MediaPlayerState loading = state_;
    loading.loading = id;
    loading.playing.reset();
    setState(std::move(loading));

    // A later tap takes over: this one then leaves the state alone.
    auto superseded = [&] { return !self || taps_ != tap; };
    try {
        // Looks in the cache, then in the user's own files, and downloads only if both have
        // nothing.
        std::optional<QByteArray> bytes = services_.cache ? services_.cache->lookup(id) : std::nullopt;
        if (!bytes && services_.ownFiles) bytes = services_.ownFiles->read(id);
        if (!bytes) {
            std::shared_ptr<MediaApi> api = services_.api ? services_.api() : nullptr;
            if (!api) {
                MediaPlayerState next = state_;
                next.loading.reset();
                setState(std::move(next));
                co_return ruEn("Голосовое загрузится, когда приложение подключится к серверу.",
                               "The voice message will load once the app connects to the server.");
            }
            QByteArray fetched = co_await api->downloadFile(attachment);
            // Must come before services_ is used again, since the controller itself may be gone
            // after the download.
            if (superseded()) co_return std::nullopt;
            if (services_.cache) services_.cache->store(id, fetched);
            bytes = std::move(fetched);
        }
        // Read after the download rather than before, so a seek made while loading is respected. A
        // message never played starts at 0.
        const qint64 from = state_.positions.value(id, 0);
        const bool started = co_await backend->play(id, *bytes, from, state_.speed);
        // The later tap's start went to the player after this one: it holds the player now.
        if (superseded()) co_return std::nullopt;
        // Remembered so that onDone() knows where in which chat to continue; the attachment id
        // alone does not say that.
        lastStarted_ = std::make_pair(chatId, messageId);
        MediaPlayerState next = state_;
        next.played.insert(id);
        next.playing = started ? std::optional<QString>(id) : std::nullopt;
        next.loading.reset();
        setState(std::move(next));
        if (started) {
            schedulePoll();
            co_return std::nullopt;
        }
        co_return ruEn("Не получилось включить звук.", "Couldn't turn on the sound.");
    } catch (const data::ApiException& e) {
        if (superseded()) co_return std::nullopt;
        MediaPlayerState next = state_;
        next.loading.reset();
        setState(std::move(next));
        co_return apiErrorText(e, englishTexts() ? QStringLiteral("en") : QStringLiteral("ru"));
    }
}

void MediaPlayerController::cycleSpeed() {
    MediaPlayerState next = state_;
    // Steps 1.0, 1.5, 2.0 and back to 1.0, and any other value also goes to 1.0. Comparing with ==
    // works because these numbers are exact in binary.
    next.speed = state_.speed == 1.0 ? 1.5 : state_.speed == 1.5 ? 2.0 : 1.0;
    const double speed = next.speed;
    const bool playing = next.playing.has_value();
    setState(std::move(next));
    if (playing) services_.backend->setSpeed(speed);
}

void MediaPlayerController::seek(const QString& attachmentId, qint64 durationMs, double fraction) {
    // The fraction is limited to 0..1 before scaling: 0.25 of 60000 ms gives 15000, and 1.3 gives
    // 60000.
    const qint64 position = static_cast<qint64>(static_cast<double>(durationMs) * std::clamp(fraction, 0.0, 1.0));
    MediaPlayerState next = state_;
    next.positions[attachmentId] = position;
    const bool playing = next.playing == attachmentId;
    setState(std::move(next));
    // For a message that is not playing, only the stored position changes, and play() picks it up
    // later.
    if (playing) services_.backend->seek(position);
}

void MediaPlayerController::onDone(const QString& finishedId) {
    stopPoll();
    // The id in the state wins over the one from the backend, which may be empty.
    const QString id = state_.playing.value_or(finishedId);
    MediaPlayerState next = state_;
    // Rewound, so that playing it again starts at the beginning. playing is cleared before
    // continueAfter() runs; otherwise play() would take the finished message for an active one and
    // pause the backend.
    next.positions[id] = 0;
    next.playing.reset();
    setState(std::move(next));
    if (lastStarted_) spawn(continueAfter(lastStarted_->first, lastStarted_->second), QStringLiteral("voice next"));
}

QCoro::Task<> MediaPlayerController::continueAfter(QString chatId, QString messageId) {
    if (!services_.messages) co_return;
    // A copy of the list, so the iterator stays valid even if the chat changes while play() is
    // awaited.
    const std::vector<data::ChatMessage> messages = services_.messages(chatId);
    auto it =
        std::find_if(messages.begin(), messages.end(), [&](const data::ChatMessage& m) { return m.id == messageId; });
    if (it == messages.end()) co_return;
    for (++it; it != messages.end(); ++it) {
        // Skips messages without a voice attachment and private ones. Only the first match is
        // tried: if it does not start, the chain ends there.
        if (!it->attachment || it->attachment->kind != u"voice" || it->attachment->privateOptions) continue;
        const std::optional<QString> text = co_await play(*it->attachment, it->chatId, it->id);
        if (text) qCInfo(lcMedia) << "the next voice message did not start";
        co_return;
    }
}

void MediaPlayerController::schedulePoll() {
    // Expires together with the controller, so a shot that fires late does not touch a destroyed
    // object.
    std::weak_ptr<bool> alive = alive_;
    // A single shot that poll() arms again only after the backend has answered, so a slow answer
    // delays the next request instead of piling requests up.
    pollTimer_ = services_.timers->singleShot(kPositionPollMs, [this, alive] {
        if (alive.expired()) return;
        spawn(poll(), QStringLiteral("voice position"));
    });
}

void MediaPlayerController::stopPoll() {
    if (pollTimer_) pollTimer_->cancel();
    pollTimer_.reset();
}

QCoro::Task<> MediaPlayerController::poll() {
    if (!state_.playing) co_return;
    const QString id = *state_.playing;
    QPointer<MediaPlayerController> self(this);
    std::shared_ptr<MediaPlayerBackend> backend = services_.backend;
    const MediaPosition position = co_await backend->position();
    // The answer may arrive after a pause or a switch to another message. It is then dropped, and
    // the chain ends because nothing is armed again.
    if (!self || state_.playing != id) co_return;
    MediaPlayerState next = state_;
    next.positions[id] = position.positionMs;
    // A length of 0 does not replace one already known.
    if (position.totalMs > 0) next.durations[id] = position.totalMs;
    setState(std::move(next));
    schedulePoll();
}

const Provider<std::shared_ptr<MediaPlayerController>> mediaPlayerControllerProvider(
    QStringLiteral("mediaPlayerControllerProvider"), [](Ref& ref) -> std::shared_ptr<MediaPlayerController> {
        // The callbacks below keep this raw pointer, so the container must outlive every use of
        // the controller.
        ProviderContainer* container = &ref.container();
        MediaPlayerController::Services services;
        services.backend = ref.read(mediaPlayerBackendProvider);
        services.cache = ref.read(mediaBytesCacheProvider);
        services.timers = ref.read(timersProvider);
        // Read at each download rather than once, so an API that becomes available later is picked
        // up without rebuilding the controller.
        services.api = [container] { return container->read(mediaApiProvider); };
        services.ownFiles = container->read(ownFilesProvider);
        services.messages = [container](const QString& chatId) {
            const AsyncValue<data::ChatMessageWindow> value = container->read(chats::chatMessagesProvider(chatId));
            const data::ChatMessageWindow* window = value.valueOrNull();
            // While the chat has no loaded value this gives an empty list, and continueAfter()
            // then stops.
            return window ? window->messages : std::vector<data::ChatMessage>{};
        };
        return std::make_shared<MediaPlayerController>(std::move(services));
    });

}  // namespace orvel::media
