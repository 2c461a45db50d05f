#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>

#include "core/async/WorkerThreads.h"
#include "support/QmlWarningCheck.h"

namespace {

// Work a test left in flight (a database still opening when its container went) finishes before
// the next test starts, and before exit: a worker still running then races the process's own
// teardown of the libraries it calls.
class WorkerSettle final : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo& info) override {
        const QDeadlineTimer deadline(10'000);
        while (orvel::workerthreads::running() > 0 && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QThread::yieldCurrentThread();
        }
        if (orvel::workerthreads::running() > 0)
            std::fprintf(stderr, "%s.%s: %d worker threads still running after the test\n", info.test_suite_name(),
                         info.name(), orvel::workerthreads::running());
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    orvel::test::installQmlWarningCheck();
    ::testing::UnitTest::GetInstance()->listeners().Append(new WorkerSettle);
    return RUN_ALL_TESTS();
}
