// The floor for bench/idle_cost: an empty Qt Quick window of the program's size, with the same
// renderer choice and the same frame count in its output; its first frame is logged as the program's is
// (through Qt's logging, so that a message pattern stamps it the same way).
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <cstdio>

#include "RendererChoice.h"

int main(int argc, char** argv) {
    orvel::host::RendererChoice renderer(argc, argv);
    QGuiApplication app(argc, argv);
    renderer.apply();
    QQuickWindow window;
    window.resize(1280, 800);
    window.setColor(QColor(0x10, 0x14, 0x18));
    qint64 frames = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&frames]() {
        if (frames == 0) qInfo("first frame drawn");
        std::fprintf(stderr, "frames drawn: %lld\n", static_cast<long long>(++frames));
    });
    window.show();
    return app.exec();
}
