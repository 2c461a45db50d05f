#pragma once

#include <QString>

#include "ondevice/runtime/LlmRuntime.h"

namespace orvel::ondevice {

// The whole prompt of one request in the model's chat template.
QString formatChatPrompt(PromptFormat format, const QString& systemPrompt, const QString& userText);

// The part of every prompt that depends on the system prompt only: the template cut just before the
// user text.
QString promptPrefix(PromptFormat format, const QString& systemPrompt);

// Half the logical processors, kept within 4 to 8.
int defaultThreadCount(int logicalProcessors);
int defaultThreadCount();

}  // namespace orvel::ondevice
