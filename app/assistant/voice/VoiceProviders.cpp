/*
 * Builds the voice objects and ties their lifetimes to the providers. The speech engine, the
 * wake-word service and the entry service share the application's messenger, while the controller
 * is put together from the other providers and passes its text to the sink. The sink stands
 * between controller and host, so neither needs to know the other.
 */
#include "assistant/voice/VoiceProviders.h"

#include "core/async/Clock.h"
#include "core/host/AppMessenger.h"
#include "core/providers/AppProviders.h"

namespace orvel::assistant {

namespace {
// A function-local static is created on first use, so the body can be installed from another
// file's static initialisation whatever the order.
std::function<bool(Ref&)>& inCallBody() {
    static std::function<bool(Ref&)> body;
    return body;
}
}  // namespace

// Only stores the body; the provider looks it up when it computes its value, so it should be
// installed before the first read.
void installInCallSource(std::function<bool(Ref&)> body) { inCallBody() = std::move(body); }

const Provider<bool> inCallProvider(QStringLiteral("inCallProvider"), [](Ref& ref) {
    const auto& body = inCallBody();
    return body ? body(ref) : false;
});

const Provider<std::shared_ptr<SpeechEngine>> speechEngineProvider(QStringLiteral("speechEngineProvider"), [](Ref&) {
    return std::make_shared<SpeechEngine>(appMessenger());
});

const Provider<std::shared_ptr<WakeWordService>> wakeWordServiceProvider(
    QStringLiteral("wakeWordServiceProvider"), [](Ref&) { return std::make_shared<WakeWordService>(appMessenger()); });

const Provider<std::shared_ptr<CuePlayer>> cuePlayerProvider(QStringLiteral("cuePlayerProvider"),
                                                             [](Ref&) { return hapticCuePlayer(); });

const Provider<std::shared_ptr<VoiceRequestSink>> voiceRequestSinkProvider(
    QStringLiteral("voiceRequestSinkProvider"), [](Ref&) { return std::make_shared<VoiceRequestSink>(); });

const Provider<std::shared_ptr<VoiceController>> voiceControllerProvider(
    QStringLiteral("voiceControllerProvider"), [](Ref& ref) -> std::shared_ptr<VoiceController> {
        std::shared_ptr<SpeechEngine> speech = ref.watch(speechEngineProvider);
        if (!speech) return nullptr;
        const std::shared_ptr<VoiceRequestSink> sink = ref.watch(voiceRequestSinkProvider);
        // The lambda shares ownership of the sink and the handler is looked up at delivery, so a
        // host that attaches after the controller was built still gets the text. The source is not
        // passed on.
        auto request = [sink](QString text, VoiceEntrySource) -> QCoro::Task<> {
            sink->deliver(text);
            co_return;
        };
        auto controller = std::make_shared<VoiceController>(std::move(speech), ref.watch(wakeWordServiceProvider),
                                                            ref.watch(cuePlayerProvider), std::move(request),
                                                            systemClock(), *ref.watch(timersProvider));
        // dispose() is called explicitly because others, such as the host model, may still hold
        // the controller when the provider drops it.
        ref.onDispose([controller]() { controller->dispose(); });
        return controller;
    });

const Provider<std::shared_ptr<VoiceEntryService>> voiceEntryServiceProvider(
    QStringLiteral("voiceEntryServiceProvider"), [](Ref& ref) {
        auto service = std::make_shared<VoiceEntryService>(appMessenger());
        ref.onDispose([service]() { service->dispose(); });
        return service;
    });

const NotifierProvider<AppVisibilityNotifier> appVisibilityProvider(QStringLiteral("appVisibilityProvider"));

}  // namespace orvel::assistant
