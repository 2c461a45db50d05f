#pragma once

#include <QLibrary>
#include <QString>

#include "orvel/engine/Export.h"

namespace orvel::engine {

// Loads `fileName` from `folder` by its absolute path (never the search path or the working
// directory) into `library` and resolves `entry` in it. Returns null with `error` set when the file
// is missing, does not load, lacks the entry point or the entry point comes from another file.
ORVEL_ENGINE_API QFunctionPointer loadModuleEntry(QLibrary& library, const QString& folder, const QString& fileName,
                                                  const char* entry, QString* error);

}  // namespace orvel::engine
