#pragma once

#include <QStringList>

namespace orvel::engine {
class BinaryMessenger;
class ViewController;
class Engine;
}  // namespace orvel::engine
class QQmlEngine;

extern "C" {
// What the engine hands the application module's entry point.
struct OrvelAppContext {
    orvel::engine::Engine* engine;
    QQmlEngine* qmlEngine;
    orvel::engine::BinaryMessenger* messenger;  // the application end
    orvel::engine::ViewController* view;
    QStringList arguments;  // entry-point arguments, without the program path
};

// The exported entry point of the application module. Returns 0 once start-up is under way.
typedef int (*OrvelAppMainFn)(OrvelAppContext* context);
}

#define ORVEL_APP_ENTRY_SYMBOL "OrvelAppMain"
