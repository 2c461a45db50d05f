#pragma once

#include "calls/room/CallMediaDevices.h"

namespace orvel::calls {

// The call devices over Qt Multimedia: the default microphone and audio output, and the cameras.
// Lives in the call media module, the one part of the application over the media framework.
class MultimediaCallDevices final : public CallMediaDevices {
public:
    std::unique_ptr<CallAudioInput> openMicrophone(std::function<void(const std::int16_t*, int)> samples) override;
    std::unique_ptr<CallAudioOutput> openSpeaker() override;
    std::unique_ptr<CallVideoInput> openCamera(bool front, QSize size, int maxFps,
                                               std::function<void(const QImage&)> frames) override;
};

}  // namespace orvel::calls
