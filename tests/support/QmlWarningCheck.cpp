/*
 * Hooks Qt's message handler and turns QML faults into test failures, or collects them while an
 * ExpectedQmlFaults object lives. The count of such objects and the collected list are shared by
 * all threads under one mutex.
 */
#include "support/QmlWarningCheck.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <mutex>

namespace orvel::test {

namespace {

std::mutex mutex;
QtMessageHandler previous = nullptr;
int expecting = 0;
QStringList expected;

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if ((type == QtWarningMsg || type == QtCriticalMsg) && isQmlFault(message)) {
        bool collected = false;
        {
            // Held only for the count and the list, so a message logged while the failure is
            // reported cannot block on it.
            std::lock_guard lock(mutex);
            if (expecting > 0) {
                expected << message;
                collected = true;
            }
        }
        if (!collected) ADD_FAILURE() << "QML fault: " << message.toStdString();
    }
    if (previous) previous(type, context, message);
}

}  // namespace

bool isQmlFault(const QString& message) {
    static const QRegularExpression fault(
        QStringLiteral("\\b(ReferenceError|TypeError)\\b|Binding loop|Unable to assign|Cannot read property"));
    return fault.match(message).hasMatch();
}

void installQmlWarningCheck() {
    static std::once_flag once;
    // A second installation would store onMessage as its own previous handler and recurse without
    // end.
    std::call_once(once, [] { previous = qInstallMessageHandler(onMessage); });
}

ExpectedQmlFaults::ExpectedQmlFaults() {
    std::lock_guard lock(mutex);
    // Only the outermost object clears the list; a nested one, taking the count from 1 to 2, still
    // sees the earlier messages.
    if (expecting++ == 0) expected.clear();
}

ExpectedQmlFaults::~ExpectedQmlFaults() {
    std::lock_guard lock(mutex);
    --expecting;
}

QStringList ExpectedQmlFaults::messages() const {
    std::lock_guard lock(mutex);
    return expected;
}

}  // namespace orvel::test
