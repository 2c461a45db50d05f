#pragma once

#include <QCoroTask>
#include <QString>
#include <exception>
#include <functional>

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
