/*
 * Holds one process-wide flag, built on first call, initially false.
 */
#include "shell/routing/SessionRefreshSignal.h"

namespace orvel {

FlagNotifier& memoryScreenEnabled() {
    static FlagNotifier flag(false);
    return flag;
}

}  // namespace orvel
