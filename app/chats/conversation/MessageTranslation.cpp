/*
 * Translates a message on the device and drives the toggle that switches between original and
 * translation. The provider hands out a function that checks the setting and the runtime before
 * asking the model, and the view model runs it as a spawned coroutine. Its answer is either text
 * or a reason, and the reason ends up as a notice.
 */
#include "chats/conversation/MessageTranslation.h"

#include "chats/ChatsLog.h"
#include "chats/conversation/ConversationTexts.h"
#include "core/async/Spawn.h"
#include "core/providers/AppProviders.h"
#include "core/settings/SettingsStore.h"
#include "core/text/AppStrings.h"
#include "ondevice/translate/ModelTranslation.h"

namespace orvel::chats {

namespace {

QCoro::Task<TranslationAnswer> translateOnDevice(std::shared_ptr<ondevice::LlmRuntime> runtime, bool onDevice,
                                                 QString text) {
    if (!onDevice) co_return TranslationAnswer{std::nullopt, TranslationMiss::aiOff};
    if (!runtime || !runtime->isLoaded()) co_return TranslationAnswer{std::nullopt, TranslationMiss::noModel};
    std::optional<QString> translated = co_await ondevice::translateWithModel(runtime, true, std::move(text));
    // The reason is filled in even on success; it is read only when the text is absent.
    co_return TranslationAnswer{std::move(translated), TranslationMiss::failed};
}

TextPair missText(TranslationMiss miss) {
    switch (miss) {
        case TranslationMiss::aiOff:
            return conversation_texts::translationOff;
        case TranslationMiss::noModel:
            return conversation_texts::translationNoModel;
        case TranslationMiss::failed:
            break;
    }
    return conversation_texts::translationFailed;
}

}  // namespace

const Provider<MessageTranslator> messageTranslatorProvider(
    "messageTranslatorProvider", [](Ref& ref) -> MessageTranslator {
        std::shared_ptr<ondevice::LlmRuntime> runtime = ref.watch(ondevice::llmRuntimeProvider);
        std::shared_ptr<SettingsStore> settings = ref.read(settingsStoreProvider);
        // The setting is read on each call, so switching on-device AI takes effect for a
        // translator already handed out. The runtime is fixed at creation, which is why the
        // provider watches it.
        return [runtime, settings](QString text) {
            return translateOnDevice(runtime, settings->onDeviceAiEnabled(), std::move(text));
        };
    });

void MessageTranslationModel::setText(const QString& text) {
    // Setting the same text again must keep the translation and the shown state.
    if (text == text_) return;
    text_ = text;
    translation_.reset();
    shown_ = false;
    emit textChanged();
    emit changed();
}

QString MessageTranslationModel::toggleLabel() const {
    return uiText(shown_ ? conversation_texts::showOriginal : conversation_texts::translate);
}

void MessageTranslationModel::toggle() {
    if (busy_) return;
    // After a miss translation_ is still empty, so the next tap asks again instead of flipping.
    if (translation_) {
        shown_ = !shown_;
        emit changed();
        return;
    }
    if (!container()) return;
    spawn(translate(container()->read(messageTranslatorProvider)), QStringLiteral("translation"));
}

QCoro::Task<> MessageTranslationModel::translate(MessageTranslator translator) {
    // The flag and the text are copied before the wait: the model may be destroyed or given
    // another message before the answer comes.
    std::shared_ptr<const bool> shown = alive();
    const QString text = text_;
    busy_ = true;
    emit changed();
    TranslationAnswer result;
    try {
        if (translator) result = co_await translator(text);
    } catch (...) {
        qCInfo(lcChats) << "translation failed:" << describeError(std::current_exception());
    }
    // Must precede any member access, since `this` may be gone by now.
    if (!*shown) co_return;
    busy_ = false;
    // The late answer belongs to the old text and is dropped, but busy_ is already cleared so the
    // new message can be translated.
    if (text != text_) {  // another message took this row meanwhile
        emit changed();
        co_return;
    }
    translation_ = result.text;
    shown_ = result.text.has_value();
    emit changed();
    if (!result.text) emit notice(uiText(missText(result.miss)));
}

}  // namespace orvel::chats
