#pragma once

#include <QLibrary>
#include <QString>
#include <functional>
#include <thread>

#include "orvel/engine/Export.h"

namespace orvel::engine {

// The absolute path of `fileName` in `folder`.
ORVEL_ENGINE_API QString moduleFilePath(const QString& folder, const QString& fileName);

// Loads `fileName` from `folder` by its absolute path (never the search path or the working
// directory) into `library` and resolves `entry` in it. Returns null with `error` set when the file
// is missing, does not load, lacks the entry point or the entry point comes from another file.
ORVEL_ENGINE_API QFunctionPointer loadModuleEntry(QLibrary& library, const QString& folder, const QString& fileName,
                                                  const char* entry, QString* error);

// Maps and relocates a module file, with the libraries it needs, on a thread of its own while the
// thread that made it goes on; a later load of the same path takes it over as it is. A file that
// does not load is left for that later load to report. While the thread loads, no other thread of
// the process can load a library or start a thread: `first` runs on the thread before the file is
// opened, for work that starts threads of its own. The module's static initialisers run on that
// thread too. `wait` (or the destructor) joins it; this object keeps its hold on the module until
// it goes.
class ORVEL_ENGINE_API ModulePreload {
public:
    ModulePreload(const QString& folder, const QString& fileName, std::function<void()> first = {});
    ~ModulePreload();
    ModulePreload(const ModulePreload&) = delete;
    ModulePreload& operator=(const ModulePreload&) = delete;

    void wait();
    // After `wait`: whether the file was loaded.
    bool loaded() const { return handle_ != nullptr; }

private:
    std::thread thread_;
    void* handle_ = nullptr;
};

}  // namespace orvel::engine
