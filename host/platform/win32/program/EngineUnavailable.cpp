#include <cstdio>

#include "platform/win32/EngineEmbedding.h"

namespace orvel::host::win32 {

// The UI engine's Windows embedding (the Qt one) is built only on a Windows build machine; this
// build of the program has none, so the start ends with exit code 1 before any window shows.
std::unique_ptr<ViewController> createEngineViewController(int, int, const EngineProject&) {
    std::fputs("orvel: this build carries no UI engine for Windows\n", stderr);
    return nullptr;
}

}  // namespace orvel::host::win32
