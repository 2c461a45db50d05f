#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "assistant/voice/SpeechEngine.h"
#include "calls/secretary/SecretaryTranscript.h"
#include "calls/secretary/SecretaryTts.h"
#include "core/async/Clock.h"
#include "data/realtime/Completer.h"

namespace orvel::calls {

// How one receptionist run talks with the caller: aloud through speech synthesis and recognition
// when the device has both, otherwise in writing through the transcript's typed replies. The choice
// is made once, before the run starts. Every line goes to the transcript either way.
class SecretarySpeech {
public:
    static constexpr qint64 kVoiceCheckMs = 3000;

    SecretarySpeech(std::shared_ptr<SecretaryTranscript> transcript, std::shared_ptr<SecretaryTts> tts,
                    std::shared_ptr<assistant::SpeechEngine> engine, bool voiceAvailable, TimerFactory* timers);
    ~SecretarySpeech();
    SecretarySpeech(const SecretarySpeech&) = delete;
    SecretarySpeech& operator=(const SecretarySpeech&) = delete;

    bool voiceAvailable() const { return voiceAvailable_; }
    // The receptionist's line: into the transcript, and spoken (waiting for the answer) with voice.
    QCoro::Task<> speakReply(QString text);
    // The caller's answer: recognised within `windowMs` (the last partial text when no final one
    // came), or typed within four times that; empty for silence. It goes into the transcript.
    QCoro::Task<QString> listenForReply(qint64 windowMs);
    // Ends what the run waits for: speech stops, a recognition or a typed reply ends with empty text.
    void stop();

private:
    QCoro::Task<QString> recognise(qint64 windowMs);

    std::shared_ptr<SecretaryTranscript> transcript_;
    std::shared_ptr<SecretaryTts> tts_;
    std::shared_ptr<assistant::SpeechEngine> engine_;
    bool voiceAvailable_;
    TimerFactory* timers_;
    std::unique_ptr<assistant::SpeechListening> listening_;
    std::optional<data::Completer<QString>> pending_;
};

// Whether the run can talk aloud: recognition on the device with the microphone allowed (asked
// for when missing) and speech synthesis.
QCoro::Task<bool> isVoiceAvailable(std::shared_ptr<assistant::SpeechEngine> engine, std::shared_ptr<SecretaryTts> tts);

// The speech of one run: voice when the engine exists and `isVoiceAvailable` says so within 3 s (a
// later answer or a failure counts as no voice); the transcript's typed mode is the opposite.
QCoro::Task<std::shared_ptr<SecretarySpeech>> buildSecretarySpeech(std::shared_ptr<SecretaryTranscript> transcript,
                                                                   std::shared_ptr<SecretaryTts> tts,
                                                                   std::shared_ptr<assistant::SpeechEngine> engine,
                                                                   TimerFactory* timers);

}  // namespace orvel::calls
