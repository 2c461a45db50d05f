#pragma once

#include <QString>
#include <QtGlobal>

namespace orvel::host {

// What a voice output tells its owner, on the thread that made it.
class VoiceOutputListener {
public:
    virtual void voiceLoaded() = 0;   // the file opened is ready to play
    virtual void voiceInvalid() = 0;  // the file opened cannot be played
    virtual void voicePlaying() = 0;  // the sound runs
    virtual void voiceEnded() = 0;    // played to its end
    virtual void voiceFailed(const QString& error) = 0;

protected:
    ~VoiceOutputListener() = default;
};

// Plays one voice file at a time on the default audio output. Made by the voice module, which
// alone links the media framework, so the program loads that framework at the first voice played.
class VoiceOutput {
public:
    virtual ~VoiceOutput() = default;

    virtual bool hasAudioOutput() const = 0;
    // Stops what plays and opens `path` at `speed`; the listener hears "loaded" or "invalid".
    virtual void open(const QString& path, double speed) = 0;
    virtual void play(qint64 fromMs) = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void seek(qint64 ms) = 0;
    virtual void setSpeed(double speed) = 0;
    virtual qint64 positionMs() const = 0;
    virtual qint64 durationMs() const = 0;
    virtual bool playing() const = 0;
};

// The module's file in the program's folder and its one exported function, which makes an output
// that reports to `listener` (which outlives it).
inline constexpr const char* kVoiceModuleFile = "liborvel_voice.so";
inline constexpr const char* kVoiceModuleEntry = "OrvelVoiceOutputCreate";
using VoiceOutputCreateFn = VoiceOutput* (*)(VoiceOutputListener* listener);

}  // namespace orvel::host
