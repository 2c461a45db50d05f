#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/async/Clock.h"
#include "core/providers/Providers.h"
#include "data/store/Attachment.h"
#include "data/store/ScreenRecords.h"

namespace orvel::media {

class MediaApi;
class MediaBytesCache;
class OwnFiles;
class MediaPlayerBackend;

// What every voice bubble shows.
struct MediaPlayerState {
    std::optional<QString> playing;  // attachment id
    std::optional<QString> loading;  // attachment id being fetched or started
    double speed = 1.0;
    QHash<QString, qint64> positions;  // ms; kept after a pause, 0 after the end
    QHash<QString, qint64> durations;  // ms, as the player reports them
    QSet<QString> played;
};

inline constexpr qint64 kPositionPollMs = 200;

// The one voice player of the application: what a tap on a voice bubble does, the speed, the
// position while one plays, and going on to the chat's next voice message when one ends.
class MediaPlayerController : public QObject {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<MediaPlayerBackend> backend;
        std::shared_ptr<MediaBytesCache> cache;
        std::shared_ptr<OwnFiles> ownFiles;  // what the user sent from here; may be none
        // The media service, none without a server.
        std::function<std::shared_ptr<MediaApi>()> api;
        // The chat's messages as currently loaded, oldest first (empty when not loaded).
        std::function<std::vector<data::ChatMessage>(const QString& chatId)> messages;
        TimerFactory* timers = nullptr;  // the container's: the position polls; required
    };

    explicit MediaPlayerController(Services services, QObject* parent = nullptr);
    ~MediaPlayerController() override;

    const MediaPlayerState& state() const { return state_; }

    // The tap on a voice bubble's play button: the text to show, or none.
    QCoro::Task<std::optional<QString>> play(data::Attachment attachment, QString chatId, QString messageId);
    void cycleSpeed();
    void seek(const QString& attachmentId, qint64 durationMs, double fraction);
    void onDone(const QString& finishedId);

signals:
    void changed();

private:
    void setState(MediaPlayerState state);
    void schedulePoll();
    void stopPoll();
    QCoro::Task<> poll();
    QCoro::Task<> continueAfter(QString chatId, QString messageId);

    Services services_;
    MediaPlayerState state_;
    std::unique_ptr<TimerHandle> pollTimer_;
    std::optional<std::pair<QString, QString>> lastStarted_;  // chat id, message id
    quint64 taps_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

extern const Provider<std::shared_ptr<MediaPlayerController>> mediaPlayerControllerProvider;

}  // namespace orvel::media
