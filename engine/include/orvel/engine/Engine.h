#pragma once

#include <QLibrary>
#include <QObject>
#include <QStringList>
#include <map>
#include <memory>

#include "orvel/engine/Export.h"

class QQmlComponent;
class QQmlEngine;

namespace orvel::engine {

class EngineMessenger;
class PluginRegistrar;
class ViewController;

// Owns the QML engine, the messenger and the plug-in registrars, and starts the application module.
class ORVEL_ENGINE_API Engine : public QObject {
    Q_OBJECT
public:
    explicit Engine(QStringList entryArguments, QObject* parent = nullptr);
    ~Engine() override;

    QQmlEngine* qmlEngine() const { return qml_.get(); }
    EngineMessenger* messenger() const { return messenger_.get(); }
    const QStringList& entryArguments() const { return arguments_; }
    void setView(ViewController* view) { view_ = view; }
    ViewController* view() const { return view_; }

    PluginRegistrar* registrarForPlugin(const QString& name);

    // Loads the application module from `folder` (the program's own folder, never the working
    // directory) and calls its entry point. Returns false with `error` set when that fails.
    bool runApplication(const QString& folder, QString* error = nullptr);
    static QString applicationLibraryName();

private:
    QStringList arguments_;
    std::unique_ptr<QQmlEngine> qml_;
    // The QtQuick import, made on the loader's thread from the start (see the constructor).
    std::unique_ptr<QQmlComponent> quickImport_;
    std::unique_ptr<EngineMessenger> messenger_;
    std::map<QString, std::unique_ptr<PluginRegistrar>> registrars_;
    ViewController* view_ = nullptr;
    QLibrary app_;
};

}  // namespace orvel::engine
