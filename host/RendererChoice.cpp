#include "RendererChoice.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>

#include "HostLog.h"

namespace orvel::host {

bool isSoftwareRasteriser(const QString& renderer) {
    for (const char* name : {"llvmpipe", "softpipe", "swrast"})
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive)) return true;
    return false;
}

namespace {

// The renderer string of a throwaway OpenGL context, or empty when none can be made.
QString openGlRenderer() {
    QOpenGLContext context;
    if (!context.create()) return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) return {};
    const auto* text = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    const QString renderer = text ? QString::fromLatin1(text) : QString();
    context.doneCurrent();
    return renderer;
}

}  // namespace

QString chooseSceneGraphBackend() {
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) {
        qCInfo(lcHost).noquote() << "scene graph from QT_QUICK_BACKEND:" << qEnvironmentVariable("QT_QUICK_BACKEND");
        return {};
    }
    const QString renderer = openGlRenderer();
    if (renderer.isEmpty() || isSoftwareRasteriser(renderer)) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        qCInfo(lcHost).noquote() << "software scene graph; OpenGL renderer:"
                                 << (renderer.isEmpty() ? QStringLiteral("none") : renderer);
    } else {
        qCInfo(lcHost).noquote() << "OpenGL scene graph on" << renderer;
    }
    return renderer;
}

}  // namespace orvel::host
