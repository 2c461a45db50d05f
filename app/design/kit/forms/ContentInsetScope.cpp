/*
 * Searches the ancestors of an item for a scope; the item itself does not count, and null gives
 * false.
 */
#include "design/kit/forms/ContentInsetScope.h"

namespace orvel::design {

bool ContentInsetScope::encloses(const QQuickItem* item) {
    for (QQuickItem* it = item ? item->parentItem() : nullptr; it; it = it->parentItem())
        if (qobject_cast<ContentInsetScope*>(it)) return true;
    return false;
}

}  // namespace orvel::design
