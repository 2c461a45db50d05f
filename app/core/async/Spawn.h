#pragma once

#include <QCoroTask>
#include <QString>
#include <exception>
#include <functional>

// GCC 12, the compiler of this build, mis-compiles some coroutine code; every coroutine here keeps
// to these rules, and the places that lean on one say so in a line that points here:
// - never co_await a braced temporary (an awaiter, a task made from braced arguments, a lambda or
//   other function object built in the expression): it may be destroyed twice; name it first, in a
//   statement of its own, then await the name;
// - never co_await inside "&&", "||" or "?:": await in a statement of its own;
// - never pass a braced temporary by value to a coroutine: build the argument first.

namespace orvel {

// Receives failures that escape fire-and-forget work: the error and where it escaped from.
using UncaughtErrorHandler = std::function<void(std::exception_ptr error, const QString& source)>;

void setUncaughtErrorHandler(UncaughtErrorHandler handler);
// Reports an escaped failure to the handler (or logs it when none is installed).
void reportUncaughtError(std::exception_ptr error, const QString& source = QStringLiteral("zone"));

// Runs a task without awaiting it; a failure reaches the uncaught-error handler.
void spawn(QCoro::Task<> task, const QString& source = QStringLiteral("zone"));

// A short description of an escaped error: its type name and message.
QString describeError(std::exception_ptr error, QString* typeName = nullptr);

// Awaitable delay on a timer factory.
class TimerFactory;
QCoro::Task<> sleepFor(TimerFactory& timers, qint64 delayMs);

}  // namespace orvel
