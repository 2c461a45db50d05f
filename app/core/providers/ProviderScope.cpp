/*
 * Publishes the scope as a QML context property and finds it again by climbing from an object's
 * context through its parents.
 */
#include "core/providers/ProviderScope.h"

#include <QQmlContext>
#include <QQmlEngine>

namespace orvel {

ProviderScope::ProviderScope(std::vector<ProviderOverride> overrides, QObject* parent)
    : QObject(parent), container_(std::move(overrides)) {}

ProviderScope::~ProviderScope() = default;

void ProviderScope::attachTo(QQmlContext* context) {
    if (context) context->setContextProperty(QString::fromLatin1(contextPropertyName), this);
}

ProviderScope* ProviderScope::of(const QObject* object) {
    const QString name = QString::fromLatin1(contextPropertyName);
    // The nearest scope wins; a property of that name holding something else does not end the
    // climb, and a null object skips it.
    for (QQmlContext* context = object ? qmlContext(object) : nullptr; context; context = context->parentContext()) {
        if (auto* scope = qobject_cast<ProviderScope*>(context->contextProperty(name).value<QObject*>())) return scope;
    }
    return nullptr;
}

}  // namespace orvel
