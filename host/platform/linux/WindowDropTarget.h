#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

#include "platform/DropTarget.h"

namespace orvel::host {

// Takes file drops on the main window before its content sees them.
class WindowDropTarget : public QObject, public DropTarget {
public:
    explicit WindowDropTarget(QWindow* window, QObject* parent = nullptr);
    ~WindowDropTarget() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWindow> window_;
};

}  // namespace orvel::host
