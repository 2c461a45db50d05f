#include "orvel/engine/Engine.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>

#include "orvel/engine/AppEntry.h"
#include "orvel/engine/BinaryMessenger.h"
#include "orvel/engine/ModuleFile.h"
#include "orvel/engine/Plugin.h"

Q_LOGGING_CATEGORY(lcEngine, "orvel.engine")

namespace orvel::engine {

Engine::Engine(QStringList entryArguments, QObject* parent)
    : QObject(parent),
      arguments_(std::move(entryArguments)),
      qml_(std::make_unique<QQmlEngine>()),
      messenger_(std::make_unique<EngineMessenger>()) {
    // The application's static QML modules keep their qmldir files in the resources.
    qml_->addImportPath(QStringLiteral("qrc:/"));
    // The QtQuick module registers its types on the QML loader's thread while the program goes on
    // making its window and loading the application; the application's first component finds them
    // in place instead of waiting for them.
    quickImport_ = std::make_unique<QQmlComponent>(
        qml_.get(), QUrl(QStringLiteral("qrc:/orvel/engine/QuickImport.qml")), QQmlComponent::Asynchronous);
    connect(quickImport_.get(), &QQmlComponent::statusChanged, this, [this](QQmlComponent::Status status) {
        if (status == QQmlComponent::Loading) return;
        if (status == QQmlComponent::Error) qCWarning(lcEngine).noquote() << quickImport_->errorString();
        quickImport_.release()->deleteLater();
    });
}

Engine::~Engine() {
    quickImport_.reset();
    registrars_.clear();
    qml_.reset();
}

PluginRegistrar* Engine::registrarForPlugin(const QString& name) {
    auto it = registrars_.find(name);
    if (it == registrars_.end())
        it = registrars_.emplace(name, std::make_unique<PluginRegistrar>(name, messenger_->hostSide(), view_)).first;
    return it->second.get();
}

QString Engine::applicationLibraryName() { return QStringLiteral("libapp.so"); }

bool Engine::runApplication(const QString& folder, QString* error) {
    auto fail = [&](const QString& why) {
        qCWarning(lcEngine) << "application start failed:" << why;
        if (error) *error = why;
        return false;
    };
    QString why;
    auto entry = reinterpret_cast<OrvelAppMainFn>(
        loadModuleEntry(app_, folder, applicationLibraryName(), ORVEL_APP_ENTRY_SYMBOL, &why));
    if (!entry) return fail(why);
    OrvelAppContext context{this, qml_.get(), messenger_->appSide(), view_, arguments_};
    const int rc = entry(&context);
    if (rc != 0) return fail(QStringLiteral("entry point answered %1").arg(rc));
    return true;
}

}  // namespace orvel::engine
