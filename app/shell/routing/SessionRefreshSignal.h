#pragma once

#include <QObject>

#include "core/navigation/AuthState.h"
#include "core/navigation/ScreenFlags.h"

namespace orvel::shell {

// Holds the current session state; every change makes the router run its redirect again.
class SessionRefreshSignal : public QObject {
    Q_OBJECT
public:
    explicit SessionRefreshSignal(AuthState initial = {}, QObject* parent = nullptr)
        : QObject(parent), value_(initial) {}

    const AuthState& value() const { return value_; }
    void setValue(const AuthState& value) {
        if (value == value_) return;
        value_ = value;
        emit changed();
    }

signals:
    void changed();

private:
    AuthState value_;
};

}  // namespace orvel::shell
