#include "RendererChoice.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>

#include "HostLog.h"

#include <sys/wait.h>
#include <unistd.h>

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

// The renderer string as a child process reads it; the child's OpenGL goes with it.
QString openGlRendererApart(int& argc, char** argv) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return {};
    }
    if (child == 0) {
        ::close(fds[0]);
        QByteArray text;
        {
            QGuiApplication app(argc, argv);
            text = openGlRenderer().toUtf8();
        }
        [[maybe_unused]] auto n = ::write(fds[1], text.constData(), size_t(text.size()));
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray text;
    char buffer[256];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return QString::fromUtf8(text);
}

}  // namespace

QString chooseSceneGraphBackend(int& argc, char** argv) {
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) {
        qCInfo(lcHost).noquote() << "scene graph from QT_QUICK_BACKEND:" << qEnvironmentVariable("QT_QUICK_BACKEND");
        return {};
    }
    const QString renderer = openGlRendererApart(argc, argv);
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
