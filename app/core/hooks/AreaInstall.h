#pragma once

#include <functional>
#include <vector>

#include "core/hooks/ShellInputs.h"
#include "core/providers/Providers.h"

namespace orvel {

// What the composition root hands each area's install function, lowest area first: the shell's
// inputs to fill and the steps to run once the provider container exists. Screens, slots and
// provider bodies are registered by the install functions themselves.
struct AreaInstall {
    ShellInputs shellInputs;
    std::vector<std::function<void(ProviderContainer&)>> withContainer;
};

}  // namespace orvel
