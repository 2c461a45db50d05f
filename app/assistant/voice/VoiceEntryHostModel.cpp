/*
 * Connects the voice controller, the platform's launch requests and the wake-word settings to one
 * view model. attached() sets up the error timer, the sink handler and the subscriptions; from
 * then on controller state flows through refreshStrip() into the strip's content, and launch
 * requests go through handleRequest() to the assistant. Changes of the wake switches, the call or
 * the visibility lead to scheduleWakeUpdate(), which works out the mode afresh from current
 * provider values. Coroutines that touch the model after a wait check the alive flag first,
 * because the model can be destroyed while they are suspended.
 */
#include "assistant/voice/VoiceEntryHostModel.h"

#include "account/settings/AssistantSwitches.h"
#include "assistant/voice/AskAssistant.h"
#include "assistant/voice/VoiceProviders.h"
#include "core/async/Spawn.h"
#include "core/providers/AppProviders.h"

namespace orvel::assistant {

VoiceEntryHostModel::VoiceEntryHostModel(QObject* parent) : ScopedViewModel(parent) {}

// The sink belongs to a provider and can outlive this model, so its handler is taken out here.
// That handler holds a plain pointer to the container, which must not be used once the host is
// gone.
VoiceEntryHostModel::~VoiceEntryHostModel() {
    if (errorTimer_) errorTimer_->cancel();
    subscriptions_.clear();
    disconnect(stateConnection_);
    disconnect(requestConnection_);
    if (container()) container()->read(voiceRequestSinkProvider)->setHandler({});
}

QString VoiceEntryHostModel::buttonKind() const {
    switch (content_.button) {
        case VoiceStripButton::cancel:
            return QStringLiteral("cancel");
        case VoiceStripButton::typeInstead:
            return QStringLiteral("type");
        case VoiceStripButton::none:
            return {};
    }
    return {};
}

void VoiceEntryHostModel::attached() {
    ProviderContainer& c = *container();
    // The timer has to exist before a controller is followed: the stateChanged handler in
    // followController() uses it without a null check.
    errorTimer_ = std::make_unique<VoiceErrorTimer>(*c.read(timersProvider), [this]() {
        if (controller_) controller_->setState(VoiceState::idle());
    });
    c.read(voiceRequestSinkProvider)->setHandler([scope = &c](const QString& text) {
        openAssistantWithPrompt(*scope, text);
    });
    subscriptions_.push_back(c.listen(
        voiceControllerProvider,
        [this](const std::optional<std::shared_ptr<VoiceController>>&, const std::shared_ptr<VoiceController>& next) {
            followController(next);
        },
        true));

    const std::shared_ptr<VoiceEntryService> entries = c.read(voiceEntryServiceProvider);
    requestConnection_ = connect(entries.get(), &VoiceEntryService::requested, this,
                                 [this](const VoiceEntryRequest& request) { handleRequest(request); });
    spawn(readInitialLaunch(), QStringLiteral("voice.launch"));

    subscriptions_.push_back(c.listen(account::assistantSwitchesProvider,
                                      [this](const std::optional<account::AssistantSwitchState>& previous,
                                             const account::AssistantSwitchState& next) {
                                          // A missing previous value counts as a change. Other
                                          // switches are ignored: turning cloudFallback on, for
                                          // example, starts no wake update.
                                          if (!previous || previous->wakeWord != next.wakeWord ||
                                              previous->wakeWordInBackground != next.wakeWordInBackground)
                                              scheduleWakeUpdate();
                                      }));
    subscriptions_.push_back(
        c.listen(inCallProvider, [this](const std::optional<bool>&, const bool&) { scheduleWakeUpdate(); }));
    subscriptions_.push_back(c.listen(appVisibilityProvider, [this](const std::optional<AppVisibility>&,
                                                                    const AppVisibility&) { scheduleWakeUpdate(); }));
    // Works out the mode once at the start, without waiting for a change. As wakeMode_ begins as
    // off, a result of off ends without touching the controller.
    scheduleWakeUpdate();
}

void VoiceEntryHostModel::followController(std::shared_ptr<VoiceController> controller) {
    // The old controller is disconnected first, otherwise its state changes would go on driving
    // the timer and the strip. A null controller leaves the strip with default content.
    disconnect(stateConnection_);
    controller_ = std::move(controller);
    if (controller_) {
        stateConnection_ = connect(controller_.get(), &VoiceController::stateChanged, this, [this]() {
            errorTimer_->stateChanged(controller_->state().phase == VoicePhase::error);
            refreshStrip();
        });
    }
    refreshStrip();
}

void VoiceEntryHostModel::refreshStrip() {
    const VoiceStripContent next = controller_ ? voiceStripContent(controller_->state()) : VoiceStripContent{};
    // Equal content emits nothing, so controller changes that don't affect the strip cause no QML
    // updates.
    if (next == content_) return;
    content_ = next;
    emit stripChanged();
}

void VoiceEntryHostModel::pressButton() {
    if (content_.button == VoiceStripButton::cancel)
        cancel();
    else if (content_.button == VoiceStripButton::typeInstead)
        typeInstead();
}

void VoiceEntryHostModel::cancel() {
    if (controller_) controller_->cancelListening();
}

void VoiceEntryHostModel::typeInstead() {
    // Idle comes first, so the strip no longer shows the old state when the chat opens.
    if (controller_) controller_->setState(VoiceState::idle());
    if (container()) openAssistantChat(*container());
}

void VoiceEntryHostModel::handleRequest(const VoiceEntryRequest& request) {
    if (!container()) return;
    spawn(askAssistant(*container(), request.text, request.source), QStringLiteral("voice.entry"));
}

QCoro::Task<> VoiceEntryHostModel::readInitialLaunch() {
    // The flag and the service are held as locals: the flag tells after the wait whether the model
    // still exists, and the service stays alive until its answer arrives.
    const std::shared_ptr<const bool> alive = this->alive();
    const std::shared_ptr<VoiceEntryService> entries = container()->read(voiceEntryServiceProvider);
    const std::optional<VoiceEntryRequest> request = co_await entries->voiceEntryInitialLaunch();
    if (request && *alive) handleRequest(*request);
}

void VoiceEntryHostModel::scheduleWakeUpdate() { spawn(updateWakeWordMode(), QStringLiteral("voice.wake")); }

// Gathers the inputs, lets WakePolicyInput choose the mode and applies it only when it differs
// from wakeMode_. Several runs can overlap, since each trigger spawns its own.
QCoro::Task<> VoiceEntryHostModel::updateWakeWordMode() {
    if (!container()) co_return;
    const std::shared_ptr<const bool> alive = this->alive();
    ProviderContainer& c = *container();
    const std::shared_ptr<VoiceController> controller = c.read(voiceControllerProvider);
    const std::shared_ptr<WakeWordService> wake = c.read(wakeWordServiceProvider);
    if (!controller || !wake) co_return;
    const account::AssistantSwitchState switches = c.read(account::assistantSwitchesProvider);
    WakePolicyInput input;
    input.visibility = c.read(appVisibilityProvider);
    input.enabled = switches.wakeWord;
    input.inBackgroundAllowed = switches.wakeWordInBackground;
    input.inCall = c.read(inCallProvider);
    // With the wake word switched off the speech engine and the spotter are not asked at all;
    // permission and availability keep their defaults.
    if (input.enabled) {
        const SpeechCapabilities capabilities = co_await controller->speech()->querySpeechCapabilities();
        input.permission = capabilities.permission;
        if (!*alive) co_return;
        input.available = co_await wake->isWakeWordAvailable();
        if (!*alive) co_return;
    }
    const WakeMode mode = input.mode();
    if (mode == wakeMode_) co_return;
    // Recorded before the wait below, so that an overlapping run that reaches the same mode
    // returns at the comparison and does not start the spotter twice. If a call change and a
    // visibility change both lead to one mode, the first run applies it and the second stops.
    wakeMode_ = mode;
    if (mode == WakeMode::off)
        controller->cancelVoiceSubscription();
    else
        co_await controller->startWakeListening(mode);
}

}  // namespace orvel::assistant
