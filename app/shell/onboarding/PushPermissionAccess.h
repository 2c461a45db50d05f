#pragma once

#include <QCoroTask>
#include <QObject>

namespace orvel::shell {

// What the notifications row of the onboarding shows after its title.
class PushRowState {
    Q_GADGET
public:
    enum Value {
        Allow,        // the "Разрешить" button: not yet known, or any other answer
        On,           // granted
        NotNeeded,    // unsupported
        Off,          // denied
        Unavailable,  // no push service in this edition
    };
    Q_ENUM(Value)
};

// Asks the push service for its notification permission, answered as the row's state.
class PushPermissionAccess {
public:
    virtual ~PushPermissionAccess() = default;
    virtual QCoro::Task<PushRowState::Value> status() = 0;
    virtual QCoro::Task<PushRowState::Value> request() = 0;
};

}  // namespace orvel::shell
