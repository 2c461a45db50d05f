#pragma once

#include <memory>

#include "platform/Autostart.h"

namespace orvel::host::win32 {

// Whether the process runs with a package identity: asking for the package's full name does not
// fail for want of a package. The function is looked up by name, as older systems lack it.
bool isPackagedApp();

// The packaged startup task "OrvelStartup". It is reached through the Windows Runtime classes
// StartupTask and AppInstance, whose header (windows.applicationmodel.h) mingw-w64 does not ship:
// this build cannot query or switch the task, so every operation answers false, also when packaged.
bool queryPackagedAutostart();
bool setPackagedAutostart(bool enabled);
bool launchedByStartupTask();

// Launch at startup where the program keeps it: the startup task when packaged, else the Run key.
class Win32Autostart : public Autostart {
public:
    // `runKey` serves the unpackaged program.
    explicit Win32Autostart(std::unique_ptr<Autostart> runKey);

    bool setEnabled(bool enabled) override;
    bool isEnabled() override;

private:
    std::unique_ptr<Autostart> runKey_;
};

}  // namespace orvel::host::win32
