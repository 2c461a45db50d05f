// The later start of the hand-over test: win32_instance_peer <data folder> <arguments...>.
// Exits 0 after handing its arguments to the first program, 2 when it is the first itself and 3
// when the hand-over failed.
#include <windows.h>

#include <shellapi.h>

#include "platform/win32/Win32SingleInstance.h"
#include "platform/win32/Win32Text.h"

int main() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count < 2) return 4;
    orvel::host::win32::Win32SingleInstance instance(arguments[1]);
    std::vector<std::string> handed;
    for (int i = 2; i < count; ++i) handed.push_back(orvel::host::win32::utf8FromUtf16(arguments[i]));
    const bool first = instance.claim();
    const int code = first ? 2 : instance.handOver(handed) ? 0 : 3;
    LocalFree(arguments);
    return code;
}
