#include "chats/conversation/MessageTranslation.h"

#include "chats/ChatsLog.h"
#include "chats/conversation/ConversationTexts.h"
#include "core/async/Spawn.h"
#include "core/providers/AppProviders.h"
#include "core/settings/SettingsStore.h"
#include "core/text/AppStrings.h"
#include "ondevice/translate/ModelTranslation.h"

namespace orvel::chats {

const Provider<MessageTranslator> messageTranslatorProvider(
    "messageTranslatorProvider", [](Ref& ref) -> MessageTranslator {
        std::shared_ptr<ondevice::LlmRuntime> runtime = ref.watch(ondevice::llmRuntimeProvider);
        std::shared_ptr<SettingsStore> settings = ref.read(settingsStoreProvider);
        return [runtime, settings](QString text) {
            return ondevice::translateWithModel(runtime, settings->onDeviceAiEnabled(), std::move(text));
        };
    });

void MessageTranslationModel::setText(const QString& text) {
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
    if (translation_) {
        shown_ = !shown_;
        emit changed();
        return;
    }
    if (!container()) return;
    spawn(translate(container()->read(messageTranslatorProvider)), QStringLiteral("translation"));
}

QCoro::Task<> MessageTranslationModel::translate(MessageTranslator translator) {
    std::shared_ptr<const bool> shown = alive();
    const QString text = text_;
    busy_ = true;
    emit changed();
    std::optional<QString> result;
    try {
        if (translator) result = co_await translator(text);
    } catch (...) {
        qCInfo(lcChats) << "translation failed:" << describeError(std::current_exception());
    }
    if (!*shown) co_return;
    busy_ = false;
    if (text != text_) {  // another message took this row meanwhile
        emit changed();
        co_return;
    }
    translation_ = result;
    shown_ = result.has_value();
    emit changed();
    if (!result) emit notice(uiText(conversation_texts::translationOff));
}

}  // namespace orvel::chats
