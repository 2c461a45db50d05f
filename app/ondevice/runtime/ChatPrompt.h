#pragma once

#include <QString>

#include "ondevice/runtime/LlmRuntime.h"

namespace orvel::ondevice {

// The whole prompt of one request in the model's chat template.
QString formatChatPrompt(PromptFormat format, const QString& systemPrompt, const QString& userText);

// The user's text stands between these two private-use characters in a prompt (and any of them in
// the text itself is dropped): the worker tokenizes it without special tokens, so text from outside
// can never open or close a turn.
inline constexpr char16_t kOutsideTextStart = 0xE000;
inline constexpr char16_t kOutsideTextEnd = 0xE001;
QString markedOutsideText(QString text);

// The part of every prompt that depends on the system prompt only: the template cut just before the
// user text.
QString promptPrefix(PromptFormat format, const QString& systemPrompt);

// Half the logical processors, kept within 4 to 8.
int defaultThreadCount(int logicalProcessors);
int defaultThreadCount();

}  // namespace orvel::ondevice
