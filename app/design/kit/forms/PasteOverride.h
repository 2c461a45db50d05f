#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "design/kit/forms/AsyncOverrideAction.h"

namespace orvel::design {

// Routes the paste shortcut of a text field to an asynchronous handler (set from C++). When the
// handler does not take the paste, the field pastes as usual.
class PasteOverride : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
public:
    using QObject::QObject;
    QQuickItem* target() const { return target_; }
    void setTarget(QQuickItem* target);
    void setHandler(AsyncOverrideAction::Handler handler);
    // Runs the override as the shortcut would.
    Q_INVOKABLE void paste();

signals:
    void targetChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QQuickItem> target_;
    std::unique_ptr<AsyncOverrideAction> action_;
};

}  // namespace orvel::design
