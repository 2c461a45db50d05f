// The floor for bench/idle_cost: an empty Qt Quick window of the program's size, with the same
// renderer choice and the same frame count in its output.
#include <QGuiApplication>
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
        if (frames == 0) std::fprintf(stderr, "first frame drawn\n");
        std::fprintf(stderr, "frames drawn: %lld\n", static_cast<long long>(++frames));
    });
    window.show();
    return app.exec();
}
