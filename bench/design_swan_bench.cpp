// One frame of the 554-dot swan at 200 px, per mode.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "design/swan/SwanDotsPainter.h"

using namespace orvel::design;

// Times paintSwanDots into a 200 x 200 image, once for each mode value 0 to 3, with the mode's
// text as label. The time passed in grows between iterations, so successive frames ask for
// different moments.
static void BM_SwanFrame(benchmark::State& state) {
    const auto mode = static_cast<OrvelSwanMode>(state.range(0));
    QImage target(QSize(200, 200), QImage::Format_ARGB32_Premultiplied);
    double t = 2.0;
    for (auto _ : state) {
        // Without this, each frame would blend over the last one; the clearing counts in the
        // measured time.
        target.fill(Qt::transparent);
        QPainter p(&target);
        paintSwanDots(p, QSizeF(200, 200), SwanPaintArgs{QColor(0xB4, 0x55, 0x3A), false, mode, t});
        p.end();
        t += 1.0 / 60;
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetLabel(swanModeText(mode).toStdString());
}
BENCHMARK(BM_SwanFrame)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // Has to precede QGuiApplication, which picks its platform plugin on construction; a value
    // already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
