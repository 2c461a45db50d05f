/*
 * Drives one private photo from the request for screen protection to the wiping of its bytes.
 * `start` asks the guard for its level and the capture state; that answer and each capture event
 * evaluate `hidden` again, and the first time it is false `shownNow` sends the viewed report and
 * begins the countdown. Each timer shot runs `tick`, which arms the next one through `countDown`
 * until `expired`. `end` stops all this, and `started_`, `everShown_` and `ended_` keep each stage
 * from running twice.
 */
#include "media/private/PrivatePhotoState.h"

#include <QPointer>

#include "chats/payload/AttachmentPreview.h"
#include "core/async/Spawn.h"
#include "media/MediaTexts.h"
#include "media/private/WipeableBytes.h"

namespace orvel::media {

PrivatePhotoState::PrivatePhotoState(std::shared_ptr<WipeableBytes> holder, data::Attachment attachment, QString chatId,
                                     QString messageId, bool mine, Services services, QObject* parent)
    : QObject(parent),
      holder_(std::move(holder)),
      attachment_(std::move(attachment)),
      chatId_(std::move(chatId)),
      messageId_(std::move(messageId)),
      mine_(mine),
      services_(std::move(services)) {
    Q_ASSERT(services_.now && services_.timers);
}

PrivatePhotoState::~PrivatePhotoState() {
    // Destruction closes the screen by the same path as an explicit `end`, and does nothing more
    // if that already ran.
    end();
    *alive_ = false;
}

bool PrivatePhotoState::oneTime() const {
    return attachment_.privateOptions &&
           (attachment_.privateOptions->viewOnce || attachment_.privateOptions->ttlSeconds > 0);
}

void PrivatePhotoState::start() {
    if (started_ || ended_) return;
    started_ = true;
    std::shared_ptr<ScreenGuard> guard = services_.guard;
    spawn(
        [](QPointer<PrivatePhotoState> self, std::shared_ptr<ScreenGuard> guard) -> QCoro::Task<> {
            const GuardLevel level = co_await guard->enableScreenGuard();
            const bool captured = co_await guard->isScreenCaptured();
            // The answers may arrive after the object is destroyed or ended, so both are checked
            // before any member is written.
            if (!self || self->ended_) co_return;
            self->guardLevel_ = level;
            self->recording_ = captured;
            if (!self->hidden()) self->shownNow();
            emit self->changed();
        }(QPointer<PrivatePhotoState>(this), guard),
        QStringLiteral("screen guard"));
}

bool PrivatePhotoState::hidden() const {
    // Until the guard answers, `guardLevel_` is empty and compares unequal to `blocked`, so the
    // photo starts hidden.
    return !(guardLevel_ == GuardLevel::blocked && !recording_ && holder_ && holder_->hasBytes());
}

void PrivatePhotoState::shownNow() {
    if (everShown_) return;
    everShown_ = true;
    if (!mine_ && services_.markViewed) services_.markViewed(chatId_, messageId_);
    const int ttl = attachment_.privateOptions ? attachment_.privateOptions->ttlSeconds : 0;
    if (ttl > 0) {
        // A ttl of 3 is shown as 3, then 2, 1 and 0 on ticks one second apart; `expired` comes
        // with the 0.
        remaining_ = ttl;
        countDown();
    }
}

void PrivatePhotoState::countDown() {
    std::weak_ptr<bool> alive = alive_;
    // The callback holds `alive_` only weakly: once the object is gone the pointer has expired and
    // `tick` is not called on it.
    countdown_ = services_.timers->singleShot(1000, [this, alive] {
        if (!alive.expired()) tick();
    });
}

void PrivatePhotoState::tick() {
    if (ended_ || !remaining_) return;
    remaining_ = *remaining_ - 1;
    emit changed();
    if (*remaining_ < 1) {
        emit expired();
        return;
    }
    countDown();
}

void PrivatePhotoState::onCaptureEvent(CaptureEvent event) {
    const bool was = recording_;
    // A start sets the flag, a stop clears it, and a screenshot leaves it as it was.
    recording_ = event == CaptureEvent::recordingStarted || (was && event != CaptureEvent::recordingStopped);
    if (event != CaptureEvent::recordingStopped && services_.reportCaptured)
        services_.reportCaptured(chatId_, messageId_, event != CaptureEvent::screenshot);
    // The end of a recording can be the first moment the photo is visible, so the viewed report
    // and countdown may begin here.
    if (!hidden()) shownNow();
    emit changed();
}

void PrivatePhotoState::setHolding(bool holding) {
    if (holding == holding_) return;
    holding_ = holding;
    emit changed();
}

void PrivatePhotoState::end() {
    if (ended_) return;
    // Set first, so that a late guard answer or tick finds the screen ended and changes nothing.
    ended_ = true;
    if (countdown_) countdown_->cancel();
    countdown_.reset();
    // Pairs with the enable made by `start`; a screen that never started has no request to
    // release.
    if (started_ && services_.guard)
        spawn([](std::shared_ptr<ScreenGuard> guard) -> QCoro::Task<> { co_await guard->disableScreenGuard(); }(
                                                         services_.guard),
              QStringLiteral("screen guard"));
    // A photo that was never on screen stays in the chat for another try.
    if (oneTime() && !mine_ && everShown_ && services_.deleteMessage) services_.deleteMessage(chatId_, messageId_);
    if (holder_) holder_->wipeBytes();
}

QString PrivatePhotoState::hiddenText() const {
    if (recording_) return ruEn("Идёт запись экрана — фото скрыто", "Screen recording in progress — photo hidden");
    return ruEn("Защита экрана недоступна", "Screen protection unavailable");
}

QString PrivatePhotoState::title() const {
    QString text = chats::attachmentLabel(attachment_);
    if (remaining_) text += QStringLiteral(" · ") + QString::number(*remaining_) + ruEn(" с", " s");
    return text;
}

QString PrivatePhotoState::watermarkText() const {
    return services_.selfName + QStringLiteral(" ") + services_.selfHandle + QStringLiteral(" · ") +
           services_.now().date().toString(QStringLiteral("dd.MM.yyyy"));
}

}  // namespace orvel::media
