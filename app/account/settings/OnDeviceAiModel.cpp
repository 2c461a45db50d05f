/*
 * Mirrors the assistant switches for the screen. A listener copies each new state into state_ and
 * signals it, while a setter starts a task on the notifier and leaves state_ alone, so a property
 * changes only once the notifier has published the new value.
 */
#include "account/settings/OnDeviceAiModel.h"

#include "account/settings/TileTexts.h"
#include "core/async/Spawn.h"
#include "core/text/AppStrings.h"

namespace orvel::account {
namespace {
const QString kOnDeviceSource = QStringLiteral("account.ondevice");
}

void OnDeviceAiModel::attached() {
    subscription_ = container()->listen(
        assistantSwitchesProvider,
        [this](const std::optional<AssistantSwitchState>&, const AssistantSwitchState& next) {
            // The copy comes before the signal because the property getters read state_ when the
            // signal reaches them.
            state_ = next;
            emit stateChanged();
        },
        true);
}

// Null while the model has no container, which turns the setters into no-ops.
AssistantSwitchesNotifier* OnDeviceAiModel::switches() const {
    return container() ? &container()->notifier(assistantSwitchesProvider) : nullptr;
}

void OnDeviceAiModel::setOnDeviceAi(bool on) {
    // An unchanged value starts nothing, so a control that writes back the value it has just been
    // given causes no second save.
    if (auto* s = switches(); s && on != state_.onDeviceAi) spawn(s->setOnDeviceAi(on), kOnDeviceSource);
}

void OnDeviceAiModel::setCloudFallback(bool on) {
    if (auto* s = switches(); s && on != state_.cloudFallback) spawn(s->setCloudFallback(on), kOnDeviceSource);
}

void OnDeviceAiModel::setWakeWord(bool on) {
    if (auto* s = switches(); s && on != state_.wakeWord) spawn(s->setWakeWord(on), kOnDeviceSource);
}

void OnDeviceAiModel::setWakeWordInBackground(bool on) {
    if (auto* s = switches(); s && on != state_.wakeWordInBackground)
        spawn(s->setWakeWordInBackground(on), kOnDeviceSource);
}

QVariantMap OnDeviceAiModel::texts() const {
    namespace t = tile_text;
    QVariantMap out{
        {QStringLiteral("title"), uiText(t::onDeviceTitle)}, {QStringLiteral("back"), uiText(t::settingsPlace)},
        {QStringLiteral("lead"), uiText(t::onDeviceLead)},   {QStringLiteral("model"), uiText(t::modelSwitch)},
        {QStringLiteral("cloud"), uiText(t::cloudSwitch)},   {QStringLiteral("cloudHint"), uiText(t::cloudHint)},
        {QStringLiteral("wake"), uiText(t::wakeSwitch)},     {QStringLiteral("wakeHint"), uiText(t::wakeHint)},
        {QStringLiteral("wakeBg"), uiText(t::wakeBgSwitch)}, {QStringLiteral("wakeBgHint"), uiText(t::wakeBgHint)},
    };
    // Replaces the wake hint already in the map, so the screen finds the explanation under the
    // same key.
    if (!wakeWordAvailable()) out[QStringLiteral("wakeHint")] = uiText(t::wakeUnavailable);
    return out;
}

}  // namespace orvel::account
