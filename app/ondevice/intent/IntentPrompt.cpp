/*
 * Keeps the prompt in a function-local static, built on the first call and handed out by reference
 * after that.
 */
#include "ondevice/intent/IntentPrompt.h"

namespace orvel::ondevice {

const QString& intentSystemPrompt() {
    static const QString prompt = QStringLiteral(
        "Ты — Orvel, помощник в мессенджере. Преобразуй запрос в JSON: {\"intent\": \"...\", \"slots\": {...}, "
        "\"missing\": [...], \"ask\": null}. Только JSON.");
    return prompt;
}

}  // namespace orvel::ondevice
