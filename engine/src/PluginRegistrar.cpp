/*
 * Keeps the plugins given to it alive along with a messenger and a view, and doubles as an opaque
 * handle by pointer cast.
 */
#include "orvel/engine/Plugin.h"

namespace orvel::engine {

PluginRegistrar::PluginRegistrar(QString name, BinaryMessenger* messenger, ViewController* view)
    : name_(std::move(name)), messenger_(messenger), view_(view) {}

PluginRegistrar::~PluginRegistrar() = default;

void PluginRegistrar::addPlugin(std::unique_ptr<Plugin> plugin) {
    if (plugin) plugins_.push_back(std::move(plugin));
}

OrvelPluginRegistrarRef PluginRegistrar::handle() { return reinterpret_cast<OrvelPluginRegistrarRef>(this); }

// Valid only for a value that handle() returned for a living registrar.
PluginRegistrar* PluginRegistrar::fromHandle(OrvelPluginRegistrarRef handle) {
    return reinterpret_cast<PluginRegistrar*>(handle);
}

}  // namespace orvel::engine
