#pragma once

#include <QString>
#include <functional>

namespace orvel::host {

// Desktop notifications that report which one the user clicked.
class Notifier {
public:
    // Runs once with whether the desktop took the notification.
    using Done = std::function<void(bool shown)>;

    virtual ~Notifier() = default;
    virtual void show(const QString& title, const QString& body, const QString& tag, Done done) = 0;

    // Runs with the tag of the notification the user clicked.
    std::function<void(const QString& tag)> onClick;
};

}  // namespace orvel::host
