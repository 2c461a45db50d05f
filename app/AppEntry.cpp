// The application module's exported entry point.
#include <QtQml/qqmlextensionplugin.h>

#include "orvel/engine/AppEntry.h"
#include "startup/AppMain.h"

#include "AreaImports.inc"

extern "C" __attribute__((visibility("default"))) int OrvelAppMain(OrvelAppContext* context) {
    return orvel::appMain(*context);
}
