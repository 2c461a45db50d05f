#pragma once

#include <QString>

namespace orvel::assistant {

// The reply text without the intent JSON a model may have echoed: when a proposal came, every fenced
// JSON block ("```json {…} ```") and then a trailing object that names "intent" before any nested brace
// are removed. The result is trimmed. Runs in linear time.
QString stripIntentJson(const QString& text, bool hadProposal);

}  // namespace orvel::assistant
