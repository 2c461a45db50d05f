/*
 * Lays out the system prompt and the marked user text in the chat template of the chosen format,
 * finds the part that stays the same between requests, and picks a thread count.
 */
#include "ondevice/runtime/ChatPrompt.h"

#include <QThread>
#include <algorithm>

namespace orvel::ondevice {

QString markedOutsideText(QString text) {
    text.remove(QChar(kOutsideTextStart));
    text.remove(QChar(kOutsideTextEnd));
    return QChar(kOutsideTextStart) + text + QChar(kOutsideTextEnd);
}

QString formatChatPrompt(PromptFormat format, const QString& systemPrompt, const QString& plainUserText) {
    const QString userText = markedOutsideText(plainUserText);
    switch (format) {
        case PromptFormat::gemma:
            return QStringLiteral("<start_of_turn>user\n") + systemPrompt + QStringLiteral("\n\n") + userText +
                   QStringLiteral("<end_of_turn>\n<start_of_turn>model\n");
        case PromptFormat::chatmlNoThink:
            break;
    }
    // The think block is already closed here, so the model continues with the answer itself.
    return QStringLiteral("<|im_start|>system\n") + systemPrompt + QStringLiteral("<|im_end|>\n<|im_start|>user\n") +
           userText + QStringLiteral("<|im_end|>\n<|im_start|>assistant\n<think>\n\n</think>\n\n");
}

QString promptPrefix(PromptFormat format, const QString& systemPrompt) {
    const QChar marker(0x0001);
    const QString whole = formatChatPrompt(format, systemPrompt, QString(marker));
    qsizetype at = whole.indexOf(marker);
    // Steps back over the opening marker, so the prefix ends with template text.
    if (at > 0 && whole.at(at - 1) == QChar(kOutsideTextStart)) --at;
    return whole.left(at);
}

// 6 processors give 4 threads, 12 give 6, 32 give 8.
int defaultThreadCount(int logicalProcessors) { return std::clamp(logicalProcessors / 2, 4, 8); }

int defaultThreadCount() { return defaultThreadCount(QThread::idealThreadCount()); }

}  // namespace orvel::ondevice
