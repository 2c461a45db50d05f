#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "assistant/voice/SpeechEngine.h"
#include "assistant/voice/VoiceController.h"
#include "assistant/voice/VoiceEntryService.h"
#include "assistant/voice/WakeWordService.h"
#include "core/hooks/ShellHooks.h"
#include "core/providers/Providers.h"

namespace orvel::assistant {

// Where the voice controller hands a request's text: the voice entry host's handler, which opens the
// assistant chat with it. Without a handler nothing happens.
class VoiceRequestSink {
public:
    void setHandler(std::function<void(const QString&)> handler) { handler_ = std::move(handler); }
    void deliver(const QString& text) const {
        if (handler_) handler_(text);
    }

private:
    std::function<void(const QString&)> handler_;
};

// The application's visibility as the host reports it; foreground at start.
class AppVisibilityNotifier : public Notifier<AppVisibility> {
public:
    AppVisibility build(Ref&) override { return AppVisibility::Foreground; }
    void set(AppVisibility visibility) { setState(visibility); }
};

// The channel engine, always (this edition's has no native side).
extern const Provider<std::shared_ptr<SpeechEngine>> speechEngineProvider;
extern const Provider<std::shared_ptr<WakeWordService>> wakeWordServiceProvider;
extern const Provider<std::shared_ptr<CuePlayer>> cuePlayerProvider;
extern const Provider<std::shared_ptr<VoiceRequestSink>> voiceRequestSinkProvider;
// None without a speech engine; on dispose the wake subscription ends and the spotter stops.
extern const Provider<std::shared_ptr<VoiceController>> voiceControllerProvider;
extern const Provider<std::shared_ptr<VoiceEntryService>> voiceEntryServiceProvider;
extern const NotifierProvider<AppVisibilityNotifier> appVisibilityProvider;

// Whether a call is in progress (neither idle nor ended). The calls area installs the body at
// start-up; without one there is no call.
extern const Provider<bool> inCallProvider;
void installInCallSource(std::function<bool(Ref&)> body);

}  // namespace orvel::assistant
