#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "orvel/engine/Export.h"

extern "C" {
// Plain handle handed to a plug-in's exported registration function.
typedef struct OrvelPluginRegistrarHandle* OrvelPluginRegistrarRef;
}

namespace orvel::engine {

class BinaryMessenger;
class ViewController;

class ORVEL_ENGINE_API Plugin {
public:
    virtual ~Plugin() = default;
};

// What a plug-in gets from the engine: the host end of the messenger and the view.
class ORVEL_ENGINE_API PluginRegistrar {
public:
    PluginRegistrar(QString name, BinaryMessenger* messenger, ViewController* view);
    ~PluginRegistrar();

    const QString& name() const { return name_; }
    BinaryMessenger* messenger() const { return messenger_; }
    ViewController* view() const { return view_; }
    // The registrar owns a plug-in once it is added.
    void addPlugin(std::unique_ptr<Plugin> plugin);
    size_t pluginCount() const { return plugins_.size(); }

    OrvelPluginRegistrarRef handle();
    static PluginRegistrar* fromHandle(OrvelPluginRegistrarRef handle);

private:
    QString name_;
    BinaryMessenger* messenger_;
    ViewController* view_;
    std::vector<std::unique_ptr<Plugin>> plugins_;
};

}  // namespace orvel::engine
