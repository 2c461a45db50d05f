/*
 * Walks from an item up its visual parents, the item itself included, to the first scope, or null.
 */
#include "design/kit/snacks/SnackScope.h"

namespace orvel::design {

SnackScope::SnackScope(QQuickItem* parent) : QQuickItem(parent) {}

SnackScope* SnackScope::nearest(const QQuickItem* item) {
    for (QQuickItem* it = const_cast<QQuickItem*>(item); it; it = it->parentItem())
        if (auto* scope = qobject_cast<SnackScope*>(it)) return scope;
    return nullptr;
}

}  // namespace orvel::design
