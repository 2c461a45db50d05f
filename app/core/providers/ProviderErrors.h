#pragma once

#include <QString>
#include <stdexcept>

namespace orvel {

// A provider depends on itself, directly or through others. The message names the chain.
class ProviderCycleError : public std::logic_error {
public:
    explicit ProviderCycleError(const QString& chain) : std::logic_error(("provider cycle: " + chain).toStdString()) {}
};

// A reference, notifier or container was used after its provider or container was disposed.
class ProviderDisposedError : public std::logic_error {
public:
    explicit ProviderDisposedError(const QString& what) : std::logic_error(what.toStdString()) {}
};

}  // namespace orvel
