#include "ondevice/runtime/ChatPrompt.h"

#include <QThread>
#include <algorithm>

namespace orvel::ondevice {

QString formatChatPrompt(PromptFormat format, const QString& systemPrompt, const QString& userText) {
    switch (format) {
        case PromptFormat::gemma:
            return QStringLiteral("<start_of_turn>user\n") + systemPrompt + QStringLiteral("\n\n") + userText +
                   QStringLiteral("<end_of_turn>\n<start_of_turn>model\n");
        case PromptFormat::chatmlNoThink:
            break;
    }
    return QStringLiteral("<|im_start|>system\n") + systemPrompt + QStringLiteral("<|im_end|>\n<|im_start|>user\n") +
           userText + QStringLiteral("<|im_end|>\n<|im_start|>assistant\n<think>\n\n</think>\n\n");
}

QString promptPrefix(PromptFormat format, const QString& systemPrompt) {
    const QChar marker(0x0001);
    const QString whole = formatChatPrompt(format, systemPrompt, QString(marker));
    return whole.left(whole.indexOf(marker));
}

int defaultThreadCount(int logicalProcessors) { return std::clamp(logicalProcessors / 2, 4, 8); }

int defaultThreadCount() { return defaultThreadCount(QThread::idealThreadCount()); }

}  // namespace orvel::ondevice
