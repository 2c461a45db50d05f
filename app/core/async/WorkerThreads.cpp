/*
 * Counts running worker threads in an atomic, and hands out heap-allocated pools that are kept in
 * a locked list and waited for when the application object is destroyed.
 */
#include "core/async/WorkerThreads.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThreadPool>
#include <atomic>
#include <vector>

namespace orvel::workerthreads {
namespace {
std::atomic<int> live{0};

QMutex poolsLock;
std::vector<QThreadPool*>& pools() {
    static std::vector<QThreadPool*> list;
    return list;
}

void waitForEveryPool() {
    QMutexLocker locked(&poolsLock);
    for (QThreadPool* pool : pools()) pool->waitForDone();
}
}  // namespace

QThreadPool& lastingPool(int threads) {
    auto* pool = new QThreadPool;
    pool->setMaxThreadCount(threads);
    QMutexLocker locked(&poolsLock);
    // The list never shrinks, so it is empty only for the first pool and the routine is registered
    // once.
    if (pools().empty()) qAddPostRoutine(waitForEveryPool);
    pools().push_back(pool);
    return *pool;
}

void started() { live.fetch_add(1, std::memory_order_relaxed); }
void ended() { live.fetch_sub(1, std::memory_order_acq_rel); }
int running() { return live.load(std::memory_order_acquire); }

}  // namespace orvel::workerthreads
