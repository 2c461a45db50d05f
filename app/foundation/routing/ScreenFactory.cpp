/*
 * Compiles screens into QML components and caches them by name, so that each screen is built once.
 * A registered screen that fails to compile is replaced by the placeholder, and without an engine
 * both component getters answer null.
 */
#include "foundation/routing/ScreenFactory.h"

#include <QQmlEngine>

#include "foundation/routing/ScreenRegistry.h"
#include "foundation/shell/ShellLog.h"

namespace orvel {

ScreenFactory::ScreenFactory(QQmlEngine* engine, QObject* parent) : QObject(parent), engine_(engine) {}

QQmlComponent* ScreenFactory::make(const QByteArray& data, const QString& screen) {
    // The factory is the parent and so owns the component, which also keeps the QML engine from
    // collecting it.
    auto* component = new QQmlComponent(engine_, this);
    // The QML comes from data; the URL gives it a name in error messages and a base for relative
    // paths.
    component->setData(data, QUrl(QStringLiteral("qrc:/orvel/screens/%1.qml").arg(screen)));
    if (component->isError()) qCWarning(lcShell).noquote() << "screen" << screen << "failed to load:" << component->errorString();
    return component;
}

QQmlComponent* ScreenFactory::pageComponent() {
    if (!engine_) return nullptr;
    if (!page_) page_ = make(ScreenRegistry::componentData({QStringLiteral("Orvel.Foundation"), QStringLiteral("ScreenLoader")}),
                             QStringLiteral("page"));
    return page_;
}

bool ScreenFactory::has(const QString& screen) const { return ScreenRegistry::instance().isRegistered(screen); }

QQmlComponent* ScreenFactory::component(const QString& screen) {
    if (!engine_) return nullptr;
    if (auto* cached = components_.value(screen)) return cached;
    const ScreenRegistry& registry = ScreenRegistry::instance();
    QQmlComponent* component = make(registry.componentData(screen), screen);
    if (component->isError() && registry.isRegistered(screen)) {
        component->deleteLater();
        component = make(ScreenRegistry::componentData(ScreenRegistry::placeholder()), screen);
    }
    // Whatever came out is cached, the placeholder included, so a failed screen isn't compiled
    // again.
    components_.insert(screen, component);
    return component;
}

}  // namespace orvel
