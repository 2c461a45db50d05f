/*
 * Sets up Qt for windows, then runs the selected benchmarks inside one application object.
 */
#include "WindowBenchMain.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <benchmark/benchmark.h>

namespace orvel::bench {

int runWindowBenchmarks(int argc, char** argv, const std::function<void()>& beforeRuns) {
    // QGuiApplication picks its platform when constructed, so a variable set later would have no
    // effect.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    if (beforeRuns) beforeRuns();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace orvel::bench
