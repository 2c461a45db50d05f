/*
 * Keeps the installed callback in a function-local static, created on first use whatever order
 * static objects start in; the provider answers false while none is installed.
 */
#include "chats/conversation/CallAvailability.h"

namespace orvel::chats {

namespace {
std::function<bool(Ref&)>& installed() {
    static std::function<bool(Ref&)> body;
    return body;
}
}  // namespace

void installCallControllerAvailability(std::function<bool(Ref&)> body) { installed() = std::move(body); }

const Provider<bool> callControllerAvailableProvider(QStringLiteral("callControllerAvailableProvider"), [](Ref& ref) {
    const auto& body = installed();
    return body ? body(ref) : false;
});

}  // namespace orvel::chats
