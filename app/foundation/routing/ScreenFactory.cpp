#include "foundation/routing/ScreenFactory.h"

#include <QQmlEngine>

#include "foundation/routing/ScreenRegistry.h"
#include "foundation/shell/ShellLog.h"

namespace orvel {

ScreenFactory::ScreenFactory(QQmlEngine* engine, QObject* parent) : QObject(parent), engine_(engine) {}

QQmlComponent* ScreenFactory::make(const QByteArray& data, const QString& screen) {
    auto* component = new QQmlComponent(engine_, this);
    component->setData(data, QUrl(QStringLiteral("orvel:/screens/%1.qml").arg(screen)));
    return component;
}

QQmlComponent* ScreenFactory::component(const QString& screen) {
    if (!engine_) return nullptr;
    if (auto* cached = components_.value(screen)) return cached;
    const ScreenRegistry& registry = ScreenRegistry::instance();
    QQmlComponent* component = make(registry.componentData(screen), screen);
    if (component->isError() && registry.isRegistered(screen)) {
        qCWarning(lcShell).noquote() << "screen" << screen << "failed to load:" << component->errorString();
        component->deleteLater();
        component = make(ScreenRegistry::componentData(ScreenRegistry::placeholder()), screen);
    }
    components_.insert(screen, component);
    return component;
}

}  // namespace orvel
