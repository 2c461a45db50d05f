#pragma once

#include <QCoroTask>
#include <memory>

#include "core/providers/Providers.h"

namespace orvel {
namespace engine {
class BinaryMessenger;
class MethodChannel;
}  // namespace engine
}  // namespace orvel

namespace orvel::media {

enum class GuardLevel { none, blocked };

// The application side of "orvel/screen_guard": keeps the window out of screen captures while any
// protected screen is open (a count of the screens that asked).
class ScreenGuard {
public:
    static constexpr const char* kChannel = "orvel/screen_guard";

    virtual ~ScreenGuard() = default;
    // True on this desktop edition.
    virtual bool captureGuardSupported() const { return true; }
    virtual QCoro::Task<GuardLevel> enableScreenGuard() = 0;
    virtual QCoro::Task<> disableScreenGuard() = 0;
    virtual QCoro::Task<bool> isScreenCaptured() = 0;
};

// Over the host's channel; without a messenger the guard is never in force.
std::shared_ptr<ScreenGuard> hostScreenGuard(engine::BinaryMessenger* messenger);

extern const Provider<std::shared_ptr<ScreenGuard>> screenGuardProvider;

}  // namespace orvel::media
