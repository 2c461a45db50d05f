/*
 * Directs launch-at-startup requests to the packaged startup task or to the Run key, deciding anew
 * on each call by the process's package identity.
 */
#include "platform/win32/PackagedAutostart.h"

#include <windows.h>

namespace orvel::host::win32 {

bool isPackagedApp() {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (kernel == nullptr) return false;
    using FullNameFunction = LONG(WINAPI*)(UINT32*, PWSTR);
    auto fullName = reinterpret_cast<FullNameFunction>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "GetCurrentPackageFullName")));
    if (fullName == nullptr) return false;
    UINT32 length = 0;
    // A zero length without a buffer only probes: a packaged process gets a buffer-too-small
    // error, so every code except APPMODEL_ERROR_NO_PACKAGE counts as packaged.
    return fullName(&length, nullptr) != APPMODEL_ERROR_NO_PACKAGE;
}

bool queryPackagedAutostart() { return false; }

bool setPackagedAutostart(bool) { return false; }

bool launchedByStartupTask() { return false; }

Win32Autostart::Win32Autostart(std::unique_ptr<Autostart> runKey) : runKey_(std::move(runKey)) {}

bool Win32Autostart::setEnabled(bool enabled) {
    // A packaged process does not fall back to the Run key when the task answers false.
    if (isPackagedApp()) return setPackagedAutostart(enabled);
    return runKey_ && runKey_->setEnabled(enabled);
}

bool Win32Autostart::isEnabled() {
    if (isPackagedApp()) return queryPackagedAutostart();
    return runKey_ && runKey_->isEnabled();
}

}  // namespace orvel::host::win32
