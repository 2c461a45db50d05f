#include "ondevice/translate/ModelTranslation.h"

#include "core/text/AppStrings.h"

namespace orvel::ondevice {

QCoro::Task<std::optional<QString>> translateWithModel(std::shared_ptr<LlmRuntime> runtime, bool onDevice,
                                                       QString text) {
    if (!onDevice || !runtime || !runtime->isLoaded()) co_return std::nullopt;
    const bool russian = AppStrings::current().language() == AppStrings::russian().language();
    const QString prompt = russian
                               ? QStringLiteral(
                                     "Ты переводчик. Переведи сообщение на русский язык. Ответь только переводом, без "
                                     "пояснений и кавычек.")
                               : QStringLiteral(
                                     "You are a translator. Translate the message into English. Reply with the "
                                     "translation only, no explanations or quotes.");
    if (text.size() > kTranslationMaxChars) {
        int cut = kTranslationMaxChars;
        if (text.at(cut - 1).isHighSurrogate()) --cut;  // never inside a surrogate pair
        text.truncate(cut);
    }
    GenerationRequest request{prompt, text, std::nullopt, kTranslationMaxTokens};
    try {
        const GenerationResult result = co_await runtime->generate(std::move(request));
        const QString trimmed = result.text.trimmed();
        if (trimmed.isEmpty()) co_return std::nullopt;
        co_return trimmed;
    } catch (const OnDeviceError&) {
        co_return std::nullopt;
    }
}

}  // namespace orvel::ondevice
