#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/async/Clock.h"
#include "data/store/Attachment.h"
#include "media/private/ScreenGuard.h"

namespace orvel::media {

class WipeableBytes;

enum class CaptureEvent { screenshot, recordingStarted, recordingStopped };

// The protected screen of one private photo: shown only while the screen guard is in force and no
// recording runs, counted down when timed. It is reported viewed and, for view-once or timed photos
// of others, deleted on close only once it was really shown.
class PrivatePhotoState : public QObject {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<ScreenGuard> guard;
        // Best effort: "viewed" and "captured" reports, the local deletion.
        std::function<void(QString chatId, QString messageId)> markViewed;
        std::function<void(QString chatId, QString messageId, bool recording)> reportCaptured;
        std::function<void(QString chatId, QString messageId)> deleteMessage;
        QString selfName;
        QString selfHandle;  // "@name" or empty
        // The container's clock and timers: the watermark's date and the countdown. Both required.
        std::function<QDateTime()> now;
        TimerFactory* timers = nullptr;
    };

    PrivatePhotoState(std::shared_ptr<WipeableBytes> holder, data::Attachment attachment, QString chatId,
                      QString messageId, bool mine, Services services, QObject* parent = nullptr);
    ~PrivatePhotoState() override;

    void start();
    // The screen's end, whatever closed it; runs once.
    void end();
    void onCaptureEvent(CaptureEvent event);
    void setHolding(bool holding);

    bool guardAnswered() const { return guardLevel_.has_value(); }
    bool recording() const { return recording_; }
    bool hidden() const;
    bool everShown() const { return everShown_; }
    QString hiddenText() const;
    QString title() const;
    QString watermarkText() const;
    std::optional<int> remaining() const { return remaining_; }
    bool isPhoto() const { return attachment_.kind == u"photo"; }
    bool mine() const { return mine_; }
    bool ended() const { return ended_; }
    const std::shared_ptr<WipeableBytes>& holder() const { return holder_; }

signals:
    void changed();
    // The countdown ran out: the screen closes itself.
    void expired();

private:
    void shownNow();
    // The next second of the countdown.
    void countDown();
    void tick();
    bool oneTime() const;

    std::shared_ptr<WipeableBytes> holder_;
    data::Attachment attachment_;
    QString chatId_;
    QString messageId_;
    bool mine_;
    Services services_;
    std::optional<GuardLevel> guardLevel_;
    bool recording_ = false;
    bool holding_ = false;
    bool everShown_ = false;
    bool ended_ = false;
    bool started_ = false;
    std::optional<int> remaining_;
    std::unique_ptr<TimerHandle> countdown_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvel::media
