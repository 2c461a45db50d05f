#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

#include "core/providers/Providers.h"

namespace orvel {

// How feature areas move between pages; the shell's router is the one implementation.
class Navigator {
public:
    virtual ~Navigator() = default;

    // Replaces the stack with the page of `location`; false when its redirect chain fails.
    virtual bool go(const QString& location) = 0;
    // Puts the page of `location` on top; completes with its pop result.
    virtual QCoro::Task<QVariant> push(const QString& location) = 0;
    // The same without waiting for the result.
    virtual void pushLocation(const QString& location) = 0;
    // Removes the top page; false when only one page is left.
    virtual bool pop(const QVariant& result = {}) = 0;
    virtual QString currentLocation() const = 0;
    // Whether `location` leads to a screen some area registered (not the placeholder page).
    virtual bool hasScreen(const QString& location) const = 0;
    // The route names of the pages on the stack, bottom first ("/profile", "/settings").
    virtual QStringList pageNames() const = 0;
};

// Installed once by the shell before the first container reads it.
void installNavigator(std::function<std::shared_ptr<Navigator>(Ref&)> body);

// The application's navigator, or null where no shell runs (tests of a single screen).
extern const Provider<std::shared_ptr<Navigator>> navigatorProvider;

}  // namespace orvel
