/*
 * Plays one local voice file at a time through Qt and reports progress to a listener. The player
 * is created on first use by open or play; until then the other controls do nothing and the
 * queries return zero or false. Player signals are translated into listener calls, and open also
 * checks the status itself. The listener is not owned and must outlive this object.
 */
#include "MultimediaVoiceOutput.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QMetaEnum>
#include <QUrl>

namespace orvel::host {

MultimediaVoiceOutput::MultimediaVoiceOutput(VoiceOutputListener* listener) : listener_(listener) {}

MultimediaVoiceOutput::~MultimediaVoiceOutput() {
    if (!player_) return;
    // Nothing is reported while the player stops for good.
    player_->disconnect(player_.get());
    player_->stop();
}

QMediaPlayer& MultimediaVoiceOutput::player() {
    if (player_) return *player_;
    // The media framework and the sound server start here, with the first voice played.
    player_ = std::make_unique<QMediaPlayer>();
    output_ = std::make_unique<QAudioOutput>();
    player_->setAudioOutput(output_.get());
    QObject::connect(player_.get(), &QMediaPlayer::mediaStatusChanged, player_.get(), [this] { statusChanged(); });
    QObject::connect(player_.get(), &QMediaPlayer::playbackStateChanged, player_.get(),
                     [this](QMediaPlayer::PlaybackState state) {
                         // Resuming after a pause reports this again, not just the first start.
                         if (state == QMediaPlayer::PlayingState) listener_->voicePlaying();
                     });
    QObject::connect(
        player_.get(), &QMediaPlayer::errorOccurred, player_.get(), [this](QMediaPlayer::Error error, const QString&) {
            // The listener gets the name of the error's enum value, not the player's message text.
            listener_->voiceFailed(QString::fromLatin1(QMetaEnum::fromType<QMediaPlayer::Error>().valueToKey(error)));
        });
    return *player_;
}

bool MultimediaVoiceOutput::hasAudioOutput() const { return !QMediaDevices::audioOutputs().isEmpty(); }

void MultimediaVoiceOutput::open(const QString& path, double speed) {
    QMediaPlayer& media = player();
    // Chosen anew for each file, so a changed default device is picked up at the next open.
    output_->setDevice(QMediaDevices::defaultAudioOutput());
    media.stop();
    media.setPlaybackRate(speed);
    media.setSource(QUrl::fromLocalFile(path));
    // A source that loads at once says so in no signal of its own.
    statusChanged();
}

void MultimediaVoiceOutput::statusChanged() {
    switch (player_->mediaStatus()) {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferedMedia:
            // Loading and buffering both lead here, so one file may report itself loaded more than
            // once.
            listener_->voiceLoaded();
            break;
        case QMediaPlayer::InvalidMedia:
            listener_->voiceInvalid();
            break;
        case QMediaPlayer::EndOfMedia:
            listener_->voiceEnded();
            break;
        default:
            break;
    }
}

void MultimediaVoiceOutput::play(qint64 fromMs) {
    // Zero or less keeps the current position, which lets play(0) resume after a pause.
    if (fromMs > 0) player().setPosition(fromMs);
    player().play();
}

void MultimediaVoiceOutput::pause() {
    if (player_) player_->pause();
}

void MultimediaVoiceOutput::stop() {
    if (player_) player_->stop();
}

void MultimediaVoiceOutput::seek(qint64 ms) {
    if (player_) player_->setPosition(ms);
}

void MultimediaVoiceOutput::setSpeed(double speed) {
    if (player_) player_->setPlaybackRate(speed);
}

qint64 MultimediaVoiceOutput::positionMs() const { return player_ ? player_->position() : 0; }

qint64 MultimediaVoiceOutput::durationMs() const { return player_ ? player_->duration() : 0; }

bool MultimediaVoiceOutput::playing() const {
    return player_ && player_->playbackState() == QMediaPlayer::PlayingState;
}

}  // namespace orvel::host

// C linkage and default visibility export the plain name, so the function can be looked up in a
// shared library. The caller owns the returned object.
extern "C" __attribute__((visibility("default"))) orvel::host::VoiceOutput* OrvelVoiceOutputCreate(
    orvel::host::VoiceOutputListener* listener) {
    return new orvel::host::MultimediaVoiceOutput(listener);
}
