#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace orvel::design {

// Tab content below this scope ends without bottom inset (the wide layout has no bottom bar).
class ContentInsetScope : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
public:
    using QQuickItem::QQuickItem;
    static bool encloses(const QQuickItem* item);
};

}  // namespace orvel::design
