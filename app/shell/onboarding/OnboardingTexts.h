#pragma once

#include <span>

#include "core/text/TextTypes.h"

namespace orvel::shell::onboarding_texts {

inline constexpr TextPair counterOf{u" из ", u" of "};
inline constexpr TextPair counterStep{u"Шаг ", u"Step "};

// Every text of the welcome and onboarding screens, by key ("welcome.*", "hello.*").
std::span<const TextEntry> table();
// Registers the table once per process.
void ensureRegistered();

}  // namespace orvel::shell::onboarding_texts
