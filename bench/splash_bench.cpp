// One splash frame at 1920 × 1080: median and 95th percentile over 600 frames (10 s of a first-launch
// splash at 60 Hz, app ready at once, pointer hovering), the first frame alone, and heap allocations per
// frame after the first.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "shell/splash/SplashScenePainter.h"
#include "shell/splash/SplashTimeline.h"
#include "shell/splash/SwanParticleField.h"

namespace {

// Gates the counter below: the replaced operator new serves the whole program, so only allocations
// made while this is true count. Both are atomic because any thread may allocate.
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

}  // namespace

// malloc(0) may return null, which would be reported here as bad_alloc, so a zero size asks for
// one byte.
void* operator new(std::size_t size) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Forwards to the single-object form, so an array allocation counts once.
void* operator new[](std::size_t size) { return operator new(size); }
// Memory comes from malloc above, so every delete form must be replaced to match with free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using orvel::shell::SplashFrame;
using orvel::shell::SplashScenePainter;
using orvel::shell::SplashTimeline;
using orvel::shell::SwanParticleField;

constexpr int kFrames = 600;

// Runs the whole splash once per iteration and reports the last iteration's samples. With
// `reduced` the timeline is never extended or finished.
void runFrames(benchmark::State& state, bool reduced) {
    QImage canvas(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> frameMs;
    frameMs.reserve(kFrames);
    long allocationsAfterFirst = 0;
    long worstFrame = 0;
    for (auto _ : state) {
        SplashTimeline timeline(orvel::shell::fullSplashScript());
        SwanParticleField field;
        field.setPointer({960, 500});
        SplashScenePainter painter;
        QPainter p(&canvas);
        frameMs.clear();
        allocationsAfterFirst = 0;
        worstFrame = 0;
        for (int n = 0; n < kFrames; ++n) {
            // Scene time comes from the frame number, not the clock, so a slow frame skips
            // nothing: frame 599 is at about 9.98 s.
            const double t = n / 60.0;
            gAllocations = 0;
            gCounting = true;
            const auto start = std::chrono::steady_clock::now();
            // The timeline must reach t before a finish is requested at t; the request repeats
            // until end() is set.
            if (!reduced) {
                timeline.extendTo(t);
                if (!timeline.end()) timeline.requestFinish(t);
            }
            painter.paint(p, canvas.size(), 1.0, SplashFrame{timeline, t, reduced, field});
            const auto stop = std::chrono::steady_clock::now();
            gCounting = false;
            // Runs with counting off, and within the reserved capacity.
            frameMs.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
            // Frame 0 is left out, so its one-time set-up does not hide allocations that recur.
            if (n > 0) {
                allocationsAfterFirst += gAllocations;
                worstFrame = std::max(worstFrame, gAllocations.load());
            }
        }
        p.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
    // The first frame paints into a fresh canvas, as the program's first frame does.
    state.counters["first_ms"] = frameMs.front();
    // Sorting loses the frame order, so first_ms is read before it. Of 600 samples the median is
    // index 300 and p95 is index 570, with 29 samples above it.
    std::sort(frameMs.begin(), frameMs.end());
    state.counters["median_ms"] = frameMs[frameMs.size() / 2];
    state.counters["p95_ms"] = frameMs[static_cast<size_t>(frameMs.size() * 0.95)];
    state.counters["max_ms"] = frameMs.back();
    state.counters["allocs_after_first"] = static_cast<double>(allocationsAfterFirst);
    state.counters["worst_frame_allocs"] = static_cast<double>(worstFrame);
}

void BM_SplashFrame1080p(benchmark::State& state) { runFrames(state, false); }
void BM_SplashFrame1080pReduced(benchmark::State& state) { runFrames(state, true); }

// One iteration is already 600 frames.
BENCHMARK(BM_SplashFrame1080p)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplashFrame1080pReduced)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must precede QGuiApplication, whose constructor picks the platform plug-in; offscreen needs
    // no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
