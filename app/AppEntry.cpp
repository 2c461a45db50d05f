// The application module's exported entry point.
#include <QtCore/qplugin.h>
#include <mutex>

#include "orvel/engine/AppEntry.h"
#include "startup/AppMain.h"

#include "AreaImports.inc"

extern "C" __attribute__((visibility("default"))) int OrvelAppMain(OrvelAppContext* context) {
    // The areas' QML modules join the static plug-ins on the thread that runs the application.
    static std::once_flag registered;
    std::call_once(registered, registerAreaPlugins);
    return orvel::appMain(*context);
}
