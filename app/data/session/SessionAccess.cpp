/*
 * Builds a callback that holds the controller weakly, so a client keeping the hook does not keep
 * the session alive.
 */
#include "data/session/SessionAccess.h"

#include "core/async/Spawn.h"

namespace orvel::data {

std::function<void()> sessionUnauthorizedHook(std::weak_ptr<SessionController> controller) {
    return [controller = std::move(controller)] {
        if (auto session = controller.lock()) spawn(session->handleUnauthorized(), QStringLiteral("session"));
    };
}

}  // namespace orvel::data
