/*
 * Receives reports from the native video player and passes them on. A callback left with `waitFor`
 * stays in `pending_` until "done" arrives with its id, then runs once; "pip" becomes a signal.
 * The coordinator below just holds two ids and signals when they change.
 */
#include "media/video/PlatformVideoPlayer.h"

#include "core/host/AppMessenger.h"

namespace orvel::media {

PlatformVideoPlayer::PlatformVideoPlayer(engine::BinaryMessenger* messenger, QObject* parent)
    : VideoPlayerBackend(parent) {
    // Without a messenger there is no channel, so callbacks given to `waitFor` stay pending.
    if (!messenger) return;
    channel_ = std::make_unique<engine::MethodChannel>(messenger, QString::fromLatin1(kChannel));
    channel_->setMethodCallHandler(
        [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            // Answered before the arguments are looked at, so the host gets success even for a
            // call that is then ignored.
            result->success();
            if (!call.arguments.asMap()) return;
            if (call.method == QLatin1String("done")) {
                const engine::EncodableValue* id = call.arguments.find("id");
                std::optional<int64_t> number = id ? id->asInt() : std::nullopt;
                // The id may also come as a floating-point number: 7.0 finds the callback stored
                // under 7.
                if (!number && id && id->getIf<double>()) number = static_cast<int64_t>(*id->getIf<double>());
                if (!number) return;
                auto it = pending_.find(static_cast<int>(*number));
                if (it == pending_.end()) return;
                // Taken out and erased before it runs, so the callback may itself call `waitFor`
                // with the same id and keep the new entry.
                std::function<void()> done = std::move(it->second);
                pending_.erase(it);
                if (done) done();
            } else if (call.method == QLatin1String("pip")) {
                const engine::EncodableValue* on = call.arguments.find("on");
                emit pictureInPicture(on && on->asBool() == std::optional<bool>(true));
            }
        });
}

PlatformVideoPlayer::~PlatformVideoPlayer() {
    // The handler captures `this`, so it is removed before the object goes.
    if (channel_) channel_->setMethodCallHandler({});
}

// A second call with the same id replaces the first callback, which then does not run.
void PlatformVideoPlayer::waitFor(int id, std::function<void()> done) { pending_[id] = std::move(done); }

const Provider<std::shared_ptr<VideoPlayerBackend>> videoPlayerBackendProvider(
    QStringLiteral("videoPlayerBackendProvider"),
    [](Ref&) -> std::shared_ptr<VideoPlayerBackend> { return std::make_shared<PlatformVideoPlayer>(appMessenger()); });

void RoundVideoCoordinator::setIds(std::optional<QString> next, std::optional<QString> second) {
    // Setting the same pair again emits nothing.
    if (next == next_ && second == second_) return;
    next_ = std::move(next);
    second_ = std::move(second);
    emit changed();
}

const Provider<std::shared_ptr<RoundVideoCoordinator>> roundVideoCoordinatorProvider(
    QStringLiteral("roundVideoCoordinatorProvider"), [](Ref&) { return std::make_shared<RoundVideoCoordinator>(); });

}  // namespace orvel::media
