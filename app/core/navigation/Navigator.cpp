/*
 * Lets the core name a navigator without depending on the shell: the shell stores a factory, and
 * the provider's body calls it.
 */
#include "core/navigation/Navigator.h"

namespace orvel {

namespace {
std::function<std::shared_ptr<Navigator>(Ref&)>& installedNavigator() {
    // A local static is built on first use, so it does not depend on the initialisation order of
    // other globals.
    static std::function<std::shared_ptr<Navigator>(Ref&)> body;
    return body;
}
}  // namespace

void installNavigator(std::function<std::shared_ptr<Navigator>(Ref&)> body) { installedNavigator() = std::move(body); }

const Provider<std::shared_ptr<Navigator>> navigatorProvider("navigatorProvider",
                                                             [](Ref& ref) -> std::shared_ptr<Navigator> {
                                                                 const auto& body = installedNavigator();
                                                                 return body ? body(ref) : nullptr;
                                                             });

}  // namespace orvel
