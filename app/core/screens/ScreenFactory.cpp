/*
 * Builds QML components from the text ScreenRegistry generates and caches them for one engine. The
 * factory is kept in a dynamic property of that engine, so C++ callers and the QML singleton share
 * one instance and one cache. A request goes from the cache to the registry's text to a compiled
 * component, with one retry on the placeholder's text.
 */
#include "core/screens/ScreenFactory.h"

#include <QQmlEngine>

#include "core/CoreLog.h"
#include "core/screens/ScreenRegistry.h"

namespace orvel {

namespace {
const char* const kFactoryProperty = "_orvel_screen_factory";
}

ScreenFactory::ScreenFactory(QQmlEngine* engine) : QObject(engine), engine_(engine) {}

ScreenFactory* ScreenFactory::forEngine(QQmlEngine* engine) {
    if (!engine) return nullptr;
    auto* factory = engine->property(kFactoryProperty).value<ScreenFactory*>();
    if (!factory) {
        factory = new ScreenFactory(engine);
        engine->setProperty(kFactoryProperty, QVariant::fromValue(factory));
    }
    return factory;
}

ScreenFactory* ScreenFactory::create(QQmlEngine* engine, QJSEngine*) {
    ScreenFactory* factory = forEngine(engine);
    // The engine is the factory's parent and deletes it, so the QML side must not.
    QJSEngine::setObjectOwnership(factory, QJSEngine::CppOwnership);
    return factory;
}

QQmlComponent* ScreenFactory::make(const QByteArray& data, const QString& screen) {
    auto* component = new QQmlComponent(engine_, this);
    component->setData(data, QUrl(QStringLiteral("qrc:/orvel/screens/%1.qml").arg(screen)));
    if (component->isError())
        qCWarning(lcCore).noquote() << "screen" << screen << "failed to load:" << component->errorString();
    return component;
}

bool ScreenFactory::has(const QString& screen) const { return ScreenRegistry::instance().isRegistered(screen); }

QQmlComponent* ScreenFactory::component(const QString& screen) {
    if (!engine_) return nullptr;
    if (auto* cached = components_.value(screen)) return cached;
    const ScreenRegistry& registry = ScreenRegistry::instance();
    QQmlComponent* component = make(registry.componentData(screen), screen);
    // An unregistered screen already got the placeholder's text, so a retry would only repeat it.
    if (component->isError() && registry.isRegistered(screen)) {
        component->deleteLater();
        component = make(ScreenRegistry::componentData(registry.placeholder()), screen);
    }
    // The result is cached even when it is the placeholder, so registering the screen later does
    // not change what this engine shows.
    components_.insert(screen, component);
    return component;
}

}  // namespace orvel
