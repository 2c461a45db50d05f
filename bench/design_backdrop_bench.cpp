// Backdrop updates (the scene at a new time) at 1920 x 1080, per kind.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "design/backdrop/ScenePainter.h"

using namespace orvel::design;

// What the backdrop item does on the CPU for each update: the layers that the scene graph then
// stretches or places (quarter layers, sparks, glow placements).
static void BM_BackdropUpdate(benchmark::State& state) {
    const auto kind = static_cast<OrvelThemeKind>(state.range(0));
    const QSizeF size(1920, 1080);
    ScenePainter painter(scenePaletteFor(kind));
    double t = 3.0;
    for (auto _ : state) {
        SceneLayers layers = painter.renderLayers(size, t);
        t += 0.05;  // the scene moves at most 20 times a second
        benchmark::DoNotOptimize(layers);
    }
    state.SetLabel(themeKindText(kind).toStdString());
}
BENCHMARK(BM_BackdropUpdate)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The whole scene composited by QPainter into a 1920 x 1080 image (the gallery's and tests' path).
static void BM_BackdropComposite(benchmark::State& state) {
    const auto kind = static_cast<OrvelThemeKind>(state.range(0));
    const QSize size(1920, 1080);
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    ScenePainter painter(scenePaletteFor(kind));
    double t = 3.0;
    for (auto _ : state) {
        QPainter p(&target);
        painter.paint(p, QSizeF(size), t);
        p.end();
        t += 0.05;
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetLabel(themeKindText(kind).toStdString());
}
BENCHMARK(BM_BackdropComposite)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The software renderer's flat scene at 1280 x 800: one update's whole image, quarter picture and
// stretch (second argument 0), or one repaint of the whole window from a quarter picture made before,
// band by band, as the backdrop's node draws it (1).
static void BM_BackdropFlatRepaint(benchmark::State& state) {
    const auto kind = static_cast<OrvelThemeKind>(state.range(0));
    const bool bands = state.range(1) != 0;
    const QSizeF size(1280, 800);
    ScenePainter painter(scenePaletteFor(kind));
    const QImage quarter = painter.renderFlatQuarter(size, 3.0).copy();
    QImage band(1280, 32, QImage::Format_RGB32);
    for (auto _ : state) {
        if (bands) {
            for (int top = 0; top < 800; top += 32)
                painter.renderFlatRegion(quarter, size, 3.0, 1.0, QRect(0, top, 1280, 32), band);
            benchmark::DoNotOptimize(band.constBits());
        } else {
            benchmark::DoNotOptimize(painter.renderFlat(size, 3.0).constBits());
        }
    }
    state.SetLabel(themeKindText(kind).toStdString() + (bands ? " bands" : " image"));
}
BENCHMARK(BM_BackdropFlatRepaint)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
