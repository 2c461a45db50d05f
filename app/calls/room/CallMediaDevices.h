#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>

namespace orvel::calls {

// Call audio is 16-bit mono PCM at 48 kHz.
inline constexpr int kCallSampleRate = 48'000;

// A running microphone; it stops when destroyed.
class CallAudioInput {
public:
    virtual ~CallAudioInput() = default;
};

// A running speaker: the samples written play in order.
class CallAudioOutput {
public:
    virtual ~CallAudioOutput() = default;
    virtual void write(const std::int16_t* samples, int count) = 0;
};

// A running camera; it stops when destroyed.
class CallVideoInput {
public:
    virtual ~CallVideoInput() = default;
};

// The microphone, speaker and camera a call uses. Callbacks arrive on the thread that opened the
// device, with PCM in chunks of any length (paced by the device's clock) and frames as images.
class CallMediaDevices {
public:
    virtual ~CallMediaDevices() = default;

    // None when there is no microphone.
    virtual std::unique_ptr<CallAudioInput> openMicrophone(std::function<void(const std::int16_t*, int)> samples) = 0;
    // None when there is no audio output.
    virtual std::unique_ptr<CallAudioOutput> openSpeaker() = 0;
    // The front (user-facing) camera when asked and present, otherwise the default one; none
    // without a camera. Frames come at most at `maxFps`, near `size`.
    virtual std::unique_ptr<CallVideoInput> openCamera(bool front, QSize size, int maxFps,
                                                       std::function<void(const QImage&)> frames) = 0;
};

// The devices of this machine, served by the call media module beside the program, loaded on the
// first call; none when the module is missing (every device then fails to open).
std::shared_ptr<CallMediaDevices> systemCallMediaDevices();

// The module's file in the program's folder and its one exported function.
inline constexpr const char* kCallMediaModuleFile = "liborvel_callmedia.so";
inline constexpr const char* kCallMediaModuleEntry = "OrvelCallMediaDevicesCreate";
using CallMediaDevicesCreateFn = CallMediaDevices* (*)();

}  // namespace orvel::calls
