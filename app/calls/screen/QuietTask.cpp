#include "calls/screen/QuietTask.h"

#include <stdexcept>

#include "calls/CallsLog.h"
#include "calls/controller/CallController.h"
#include "core/async/Spawn.h"

namespace orvel::calls {

namespace {

// A best-effort call's own failures (network, server, room, a call already over) are dropped; any
// other error is a fault of the program and is logged by its type.
QCoro::Task<> quietly(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (const std::runtime_error&) {
    } catch (const CallStateError&) {
    } catch (...) {
        QString type;
        describeError(std::current_exception(), &type);
        qCWarning(lcCalls).noquote() << "a best-effort call failed unexpectedly:" << type;
    }
}

}  // namespace

void runIgnoringFailure(QCoro::Task<> task, const QString& source) { spawn(quietly(std::move(task)), source); }

}  // namespace orvel::calls
