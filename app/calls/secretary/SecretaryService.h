#pragma once

#include <QCoroTask>

#include "calls/secretary/SecretarySettings.h"
#include "calls/wire/CallTicket.h"

namespace orvel::calls {

// One receptionist conversation: the call that was not taken and the callee's settings.
struct SecretaryRequest {
    CallRecord call;
    SecretarySettings settings;
};

// Runs the receptionist on the caller's device.
class SecretaryService {
public:
    virtual ~SecretaryService() = default;
    // Runs one conversation to its end (and sends the callee its card).
    virtual QCoro::Task<> runReceptionist(SecretaryRequest request) = 0;
    // Stops the current run, if any; the run then returns.
    virtual void stopReceptionist() = 0;
};

}  // namespace orvel::calls
