#pragma once

#include <QObject>
#include <QTimer>
#include <memory>

#include "orvel/engine/MethodChannel.h"

class QAudioOutput;
class QMediaPlayer;

namespace orvel::host {

// The host's side of "orvel/media": plays one voice file at a time through Qt Multimedia and tells
// the application "playDone" when it ends. "play" answers true once the sound runs and false for a
// missing or unreadable file, a machine without an audio output, or a start that takes too long.
// Qt Multimedia is started by the first "play", not with the window.
class VoicePlayer : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kChannel = "orvel/media";
    static constexpr int kStartTimeoutMs = 10000;

    explicit VoicePlayer(engine::BinaryMessenger* messenger, QObject* parent = nullptr);
    ~VoicePlayer() override;

private:
    void handle(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result);
    void play(const engine::EncodableValue& arguments, std::unique_ptr<engine::MethodResult> result);
    void answerStart(bool started);
    void mediaStatusChanged();
    // The player, made with its audio output on first use.
    QMediaPlayer& player();

    std::unique_ptr<QMediaPlayer> player_;
    std::unique_ptr<QAudioOutput> output_;
    std::unique_ptr<engine::MethodResult> pendingStart_;
    qint64 startFrom_ = 0;
    QTimer startTimeout_;
    // Declared last so its handler goes before the player it drives.
    std::unique_ptr<engine::MethodChannel> channel_;
};

}  // namespace orvel::host
