/*
 * Defines the providers of the shell's hook slots, which start out empty, and of the push service.
 */
#include "core/hooks/ShellHooks.h"

namespace orvel {

const Provider<std::shared_ptr<ShellHooks>> shellHooksProvider("shellHooksProvider",
                                                               [](Ref&) { return std::make_shared<ShellHooks>(); });

// The return type is spelled out because the deduced one would be a pointer to NoPushService.
const Provider<std::shared_ptr<PushService>> pushServiceProvider("pushServiceProvider",
                                                                 [](Ref&) -> std::shared_ptr<PushService> {
                                                                     return std::make_shared<NoPushService>();
                                                                 });

}  // namespace orvel
