#pragma once

#include <QList>
#include <QUrl>
#include <functional>

namespace orvel::host {

// Files dropped on the main window.
class DropTarget {
public:
    virtual ~DropTarget() = default;
    // Runs with the dropped URLs in order.
    std::function<void(const QList<QUrl>& urls)> onDrop;
};

}  // namespace orvel::host
