/*
 * Turns the shared player's state into what one voice bubble displays. The getters store no
 * results: each looks up its attachment's id in the controller's state, and falls back to the file
 * name or to defaults where the player knows nothing. The controller's changed signal is passed on
 * as this model's own, which makes the view read the getters again. Taps go the opposite way, to
 * the controller, so without one they do nothing.
 */
#include "media/voice/VoiceBubbleModel.h"

#include "chats/payload/AttachmentVariant.h"
#include "core/async/Spawn.h"
#include "core/providers/ProviderContainer.h"
#include "media/MediaTexts.h"
#include "media/voice/MediaPlayerController.h"
#include "media/voice/VoiceFormat.h"

namespace orvel::media {

VoiceBubbleModel::VoiceBubbleModel(QObject* parent) : ScopedViewModel(parent) {}

VoiceBubbleModel::~VoiceBubbleModel() { disconnect(watch_); }

void VoiceBubbleModel::setAttachment(const QVariantMap& attachment) {
    if (attachment == attachmentMap_) return;
    attachmentMap_ = attachment;
    // A map that cannot be read becomes an empty attachment, and its empty id makes play() return
    // at once.
    attachment_ = chats::attachmentFromVariant(attachment).value_or(data::Attachment{});
    emit inputChanged();
    // The player's values are looked up by attachment id, so a new attachment changes them too.
    emit changed();
}

void VoiceBubbleModel::attached() { attachController(container()->read(mediaPlayerControllerProvider)); }

void VoiceBubbleModel::attachController(std::shared_ptr<MediaPlayerController> controller) {
    // The old connection goes first, otherwise a replaced controller would go on refreshing this
    // bubble.
    disconnect(watch_);
    controller_ = std::move(controller);
    if (controller_)
        watch_ = connect(controller_.get(), &MediaPlayerController::changed, this, &VoiceBubbleModel::changed);
    emit changed();
}

QVariantList VoiceBubbleModel::bars() const {
    const VoiceFileInfo info = parseVoiceFileName(attachment_.name);
    // A name without levels gives a flat row of 44 bars at level 3.
    const std::vector<int> bars = info.levels.empty() ? std::vector<int>(kBars, 3) : resampleLevels(info.levels, kBars);
    QVariantList list;
    for (int level : bars) list.append(level);
    return list;
}

// The player's own duration wins; until it has reported one, the length in the file name is used,
// which is 0 for a name of another form.
qint64 VoiceBubbleModel::durationMs() const {
    if (controller_) {
        auto it = controller_->state().durations.constFind(attachment_.id);
        if (it != controller_->state().durations.constEnd()) return *it;
    }
    return parseVoiceFileName(attachment_.name).durationMs;
}

qint64 VoiceBubbleModel::positionMs() const {
    return controller_ ? controller_->state().positions.value(attachment_.id, 0) : 0;
}

bool VoiceBubbleModel::playing() const { return controller_ && controller_->state().playing == attachment_.id; }
bool VoiceBubbleModel::loading() const { return controller_ && controller_->state().loading == attachment_.id; }

double VoiceBubbleModel::progress() const {
    const qint64 duration = durationMs();
    // Guards the division while the length is unknown. With a length, 1500 ms of 6000 gives 0.25,
    // and a position past the end is held at 1.
    if (duration < 1) return 0;
    return std::clamp(static_cast<double>(positionMs()) / static_cast<double>(duration), 0.0, 1.0);
}

QString VoiceBubbleModel::timeText() const {
    const qint64 position = positionMs();
    // A message paused midway keeps both times, such as "0:05 / 0:12"; at position 0 and not
    // playing, the length stands alone.
    if (playing() || position > 0) return formatClock(position) + QStringLiteral(" / ") + formatClock(durationMs());
    return formatClock(durationMs());
}

bool VoiceBubbleModel::unheard() const {
    return !mine_ && !(controller_ && controller_->state().played.contains(attachment_.id));
}

QString VoiceBubbleModel::speedLabel() const {
    const double speed = controller_ ? controller_->state().speed : 1.0;
    if (speed == 1.0) return QStringLiteral("1×");
    if (speed == 1.5) return QStringLiteral("1,5×");
    return QStringLiteral("2×");
}

QString VoiceBubbleModel::speedAccessible() const { return ruEn("Скорость ", "Speed ") + speedLabel(); }

QString VoiceBubbleModel::playAccessible() const {
    if (playing()) return ruEn("Пауза", "Pause");
    return ruEn("Слушать голосовое ", "Play voice message ") + formatClock(durationMs());
}

void VoiceBubbleModel::play() {
    if (!controller_ || attachment_.id.isEmpty()) return;
    // The lambda captures nothing, because captures would die with the temporary lambda at the
    // first wait, while parameters live on in the coroutine. The controller is held until the tap
    // is handled; the bubble may vanish earlier, so it is checked before the notice.
    spawn(
        [](QPointer<VoiceBubbleModel> self, std::shared_ptr<MediaPlayerController> controller,
           data::Attachment attachment, QString chatId, QString messageId) -> QCoro::Task<> {
            const std::optional<QString> text = co_await controller->play(attachment, chatId, messageId);
            if (text && self) emit self->notice(*text);
        }(QPointer<VoiceBubbleModel>(this), controller_, attachment_, chatId_, messageId_),
        QStringLiteral("voice tap"));
}

void VoiceBubbleModel::seek(double fraction) {
    if (controller_) controller_->seek(attachment_.id, durationMs(), fraction);
}

void VoiceBubbleModel::cycleSpeed() {
    if (controller_) controller_->cycleSpeed();
}

}  // namespace orvel::media
