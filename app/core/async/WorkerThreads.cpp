#include "core/async/WorkerThreads.h"

#include <atomic>

namespace orvel::workerthreads {
namespace {
std::atomic<int> live{0};
}  // namespace

void started() { live.fetch_add(1, std::memory_order_relaxed); }
void ended() { live.fetch_sub(1, std::memory_order_acq_rel); }
int running() { return live.load(std::memory_order_acquire); }

}  // namespace orvel::workerthreads
