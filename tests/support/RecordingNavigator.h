/*
 * Stands in for the app's navigator and writes down each requested location in call order, without
 * moving: the current location stays what the test set.
 */
#pragma once

#include <QStringList>

#include "core/navigation/Navigator.h"

namespace orvel::test {

// Records where the screens go; it stands at `current`.
struct RecordingNavigator final : Navigator {
    explicit RecordingNavigator(QString current = QStringLiteral("/chats")) : current(std::move(current)) {}
    bool go(const QString& location) override {
        gone << location;
        return true;
    }
    // Finishes without suspending, so an awaiting caller goes on at once with an invalid QVariant,
    // like a screen closed without a result.
    QCoro::Task<QVariant> push(const QString& location) override {
        pushed << location;
        co_return QVariant();
    }
    void pushLocation(const QString& location) override { pushed << location; }
    bool pop(const QVariant&) override { return false; }
    QString currentLocation() const override { return current; }
    bool hasScreen(const QString&) const override { return true; }
    QStringList pageNames() const override { return {}; }
    QString current;
    QStringList pushed;
    QStringList gone;
};

}  // namespace orvel::test
