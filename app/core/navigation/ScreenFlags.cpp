/*
 * Every caller shares one flag, created on the first call.
 */
#include "core/navigation/ScreenFlags.h"

namespace orvel {

FlagNotifier& memoryScreenEnabled() {
    static FlagNotifier flag(false);
    return flag;
}

}  // namespace orvel
