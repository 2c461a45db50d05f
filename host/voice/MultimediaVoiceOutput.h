#pragma once

#include <memory>

#include "VoiceOutput.h"

class QAudioOutput;
class QMediaPlayer;

namespace orvel::host {

// The voice output over Qt Multimedia; its player and audio output are made at the first file opened.
class MultimediaVoiceOutput final : public VoiceOutput {
public:
    explicit MultimediaVoiceOutput(VoiceOutputListener* listener);
    ~MultimediaVoiceOutput() override;

    bool hasAudioOutput() const override;
    void open(const QString& path, double speed) override;
    void play(qint64 fromMs) override;
    void pause() override;
    void stop() override;
    void seek(qint64 ms) override;
    void setSpeed(double speed) override;
    qint64 positionMs() const override;
    qint64 durationMs() const override;
    bool playing() const override;

private:
    QMediaPlayer& player();
    void statusChanged();

    VoiceOutputListener* listener_;
    std::unique_ptr<QMediaPlayer> player_;
    std::unique_ptr<QAudioOutput> output_;
};

}  // namespace orvel::host
