#pragma once

#include <QtGlobal>
#include <ctime>

namespace orvel::test {

// The CPU time this thread has spent since start(): unlike wall time, a busy machine does not stretch it.
class ThreadCpuTimer {
public:
    ThreadCpuTimer() { start(); }
    void start() { start_ = now(); }
    qint64 elapsed() const { return (now() - start_) / 1'000'000; }

private:
    static qint64 now() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
    }
    qint64 start_ = 0;
};

// Whether the address sanitizer's runtime is in this program. The test code itself is compiled
// without the sanitizers, so it asks the running program instead of the compiler.
extern "C" void __asan_init() __attribute__((weak));
inline bool sanitizerRuntimeLoaded() { return __asan_init != nullptr; }

// A CPU-time bound for work that must finish quickly: the sanitizers make such work several times
// slower, while a runaway pattern still takes far longer than the widened bound.
inline qint64 cpuBudget(qint64 ms) { return sanitizerRuntimeLoaded() ? ms * 20 : ms; }

}  // namespace orvel::test
