#pragma once

#include <QLibrary>
#include <QObject>
#include <QTimer>
#include <memory>

#include "VoiceOutput.h"
#include "orvel/engine/MethodChannel.h"

namespace orvel::host {

// The host's side of "orvel/media": plays one voice file at a time and tells the application
// "playDone" when it ends. "play" answers true once the sound runs and false for a missing or
// unreadable file, a machine without an audio output, or a start that takes too long; without the
// voice module it answers the error "voice_unavailable". The module (and Qt Multimedia with it) is
// loaded from `moduleFolder` by the first "play", not with the window.
class VoicePlayer : public QObject, private VoiceOutputListener {
    Q_OBJECT
public:
    static constexpr const char* kChannel = "orvel/media";
    static constexpr const char* kUnavailable = "voice_unavailable";
    static constexpr int kStartTimeoutMs = 10000;

    VoicePlayer(engine::BinaryMessenger* messenger, QString moduleFolder, int startTimeoutMs = kStartTimeoutMs,
                QObject* parent = nullptr);
    ~VoicePlayer() override;

private:
    void handle(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result);
    void play(const engine::EncodableValue& arguments, std::unique_ptr<engine::MethodResult> result);
    void answerStart(bool started);
    // The output, made through the module on first use; null with `error` set when it cannot load.
    VoiceOutput* output(QString* error);

    void voiceLoaded() override;
    void voiceInvalid() override;
    void voicePlaying() override;
    void voiceEnded() override;
    void voiceFailed(const QString& error) override;

    QString moduleFolder_;
    QLibrary module_;
    std::unique_ptr<VoiceOutput> output_;
    std::unique_ptr<engine::MethodResult> pendingStart_;
    qint64 startFrom_ = 0;
    QTimer startTimeout_;
    // Declared last so its handler goes before the output it drives.
    std::unique_ptr<engine::MethodChannel> channel_;
};

}  // namespace orvel::host
