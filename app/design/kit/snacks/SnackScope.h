#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "design/kit/snacks/SnackQueue.h"

namespace orvel::design {

// The screen's snack messenger; `showSnack` finds the nearest one.
class SnackScope : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvel::design::SnackQueue* queue READ queue CONSTANT)
public:
    explicit SnackScope(QQuickItem* parent = nullptr);
    SnackQueue* queue() { return &queue_; }
    static SnackScope* nearest(const QQuickItem* item);

private:
    SnackQueue queue_;
};

}  // namespace orvel::design
