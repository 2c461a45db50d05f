#pragma once

#include <QString>
#include <QStringList>

namespace orvel::test {

// Whether a toolkit message is a QML fault: a reference or type error, a binding loop, a value that
// cannot be assigned, a property read of nothing.
bool isQmlFault(const QString& message);

// Fails the running test on every such warning or error, from any thread; the messages still reach
// the handler that was there before. The test mains install it once, before the first test.
void installQmlWarningCheck();

// While one lives, QML faults are collected here instead of failing the test (a test that makes one
// on purpose reads them).
class ExpectedQmlFaults {
public:
    ExpectedQmlFaults();
    ~ExpectedQmlFaults();
    ExpectedQmlFaults(const ExpectedQmlFaults&) = delete;
    ExpectedQmlFaults& operator=(const ExpectedQmlFaults&) = delete;
    QStringList messages() const;
};

}  // namespace orvel::test
