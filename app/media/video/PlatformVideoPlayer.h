#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/providers/Providers.h"
#include "orvel/engine/MethodChannel.h"

namespace orvel::media {

// Where a native video player reports: "done" completes what waits under its id, "pip" tells
// whether picture-in-picture is on.
class VideoPlayerBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void pictureInPicture(bool on);
};

// The application's listener on "orvel/video". Nothing is sent on the channel.
class PlatformVideoPlayer final : public VideoPlayerBackend {
    Q_OBJECT
public:
    static constexpr const char* kChannel = "orvel/video";

    explicit PlatformVideoPlayer(engine::BinaryMessenger* messenger, QObject* parent = nullptr);
    ~PlatformVideoPlayer() override;

    // Runs `done` once "done" names `id`.
    void waitFor(int id, std::function<void()> done);
    bool waiting(int id) const { return pending_.count(id) > 0; }

private:
    std::unique_ptr<engine::MethodChannel> channel_;
    std::map<int, std::function<void()>> pending_;
};

// Built by the first video tile that may play (at most 20 MiB, or already cached).
extern const Provider<std::shared_ptr<VideoPlayerBackend>> videoPlayerBackendProvider;

// The next round video to open by itself (`next`) and a second id; nothing in the program sets them
// yet, so a round video opens on a tap.
class RoundVideoCoordinator : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    const std::optional<QString>& next() const { return next_; }
    const std::optional<QString>& second() const { return second_; }
    void setIds(std::optional<QString> next, std::optional<QString> second);
signals:
    void changed();

private:
    std::optional<QString> next_;
    std::optional<QString> second_;
};

extern const Provider<std::shared_ptr<RoundVideoCoordinator>> roundVideoCoordinatorProvider;

// A video of this size or less may be handed to a player.
inline constexpr qint64 kPlayableVideoMaxBytes = 20LL * 1024 * 1024;

}  // namespace orvel::media
