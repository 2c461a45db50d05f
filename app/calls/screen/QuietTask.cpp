#include "calls/screen/QuietTask.h"

#include "core/async/Spawn.h"

namespace orvel::calls {

namespace {

QCoro::Task<> quietly(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (...) {}
}

}  // namespace

void runIgnoringFailure(QCoro::Task<> task, const QString& source) { spawn(quietly(std::move(task)), source); }

}  // namespace orvel::calls
