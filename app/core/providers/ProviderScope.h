#pragma once

#include <QObject>
#include <vector>

#include "core/providers/ProviderContainer.h"

class QQmlContext;

namespace orvel {

// Owns the application's provider container and places it above the QML tree as a context property,
// so that view models created from QML find it with ProviderScope::of(this).
class ProviderScope : public QObject {
    Q_OBJECT

public:
    static constexpr const char* contextPropertyName = "providerScope";

    explicit ProviderScope(std::vector<ProviderOverride> overrides = {}, QObject* parent = nullptr);
    ~ProviderScope() override;

    ProviderContainer& container() { return container_; }

    // Sets this scope as `contextPropertyName` of `context` (usually the engine's root context).
    void attachTo(QQmlContext* context);
    // The scope visible from the QML context of `object`, or null when it has none.
    static ProviderScope* of(const QObject* object);

private:
    ProviderContainer container_;
};

}  // namespace orvel
