/*
 * Decides whether Qt Quick draws in software or through OpenGL. The constructor settles the cases
 * that need no probe, or forks a child that sends its OpenGL renderer string through a pipe.
 * apply() later reads that string to the end, reaps the child and sets the software backend if the
 * string is empty or names a software rasteriser. A failed probe therefore ends in software
 * drawing.
 */
#include "RendererChoice.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>

#include "HostLog.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace orvel::host {

// Matches anywhere in the string and in any case, so "llvmpipe (LLVM 15, 256 bits)" counts.
bool isSoftwareRasteriser(const QString& renderer) {
    for (const char* name : {"llvmpipe", "softpipe", "swrast"})
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive)) return true;
    return false;
}

bool hasGraphicsDevice(const QStringList& deviceFiles) {
    for (const QString& file : deviceFiles)
        if (QFileInfo::exists(file)) return true;
    return false;
}

QStringList graphicsDeviceFiles() {
    QStringList files;
    const QDir dri(QStringLiteral("/dev/dri"));
    // Device nodes are neither regular files nor folders, and QDir lists them only with the System
    // filter.
    for (const QString& name : dri.entryList({QStringLiteral("card*"), QStringLiteral("renderD*")}, QDir::System))
        files.append(dri.filePath(name));
    files.append(QStringLiteral("/dev/nvidia0"));
    return files;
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
    // glGetString can return null, which becomes an empty string here.
    const QString renderer = text ? QString::fromLatin1(text) : QString();
    context.doneCurrent();
    return renderer;
}

}  // namespace

// The fork has to come before QGuiApplication exists in the parent, as the child builds its own.
RendererChoice::RendererChoice(int& argc, char** argv) {
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) {
        source_ = Source::Environment;
        return;
    }
    if (!hasGraphicsDevice(graphicsDeviceFiles())) {
        source_ = Source::NoDevice;
        return;
    }
    int fds[2];
    // If the pipe or the fork fails, `source_` stays Child without a child, and apply() finds an
    // empty string.
    if (::pipe(fds) != 0) return;
    child_ = ::fork();
    if (child_ < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    if (child_ == 0) {
        ::close(fds[0]);
        QByteArray text;
        {
            QGuiApplication app(argc, argv);
            text = openGlRenderer().toUtf8();
        }
        // Only the probe's text leaves the child; _exit then skips the exit handlers and static
        // destructors inherited from the parent.
        [[maybe_unused]] auto n = ::write(fds[1], text.constData(), size_t(text.size()));
        ::_exit(0);
    }
    ::close(fds[1]);
    pipe_ = fds[0];
}

RendererChoice::~RendererChoice() {
    if (pipe_ >= 0) ::close(pipe_);
    if (child_ > 0) {
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
    }
}

QString RendererChoice::apply() {
    if (applied_) return {};
    applied_ = true;
    if (source_ == Source::Environment) {
        qCInfo(lcHost).noquote() << "scene graph from QT_QUICK_BACKEND:" << qEnvironmentVariable("QT_QUICK_BACKEND");
        return {};
    }
    if (source_ == Source::NoDevice) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        qCInfo(lcHost).noquote() << "software scene graph; no graphics device";
        return {};
    }
    QByteArray text;
    if (pipe_ >= 0) {
        char buffer[256];
        // Reading ends when the last write end closes, which is why the parent closed its own copy
        // after the fork. A child that crashes early also ends the loop, with no text.
        for (ssize_t n; (n = ::read(pipe_, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
        ::close(pipe_);
        pipe_ = -1;
    }
    if (child_ > 0) {
        ::waitpid(child_, nullptr, 0);
        // Marks the child as reaped, so the destructor doesn't signal a process number that may
        // have been reused.
        child_ = -1;
    }
    const QString renderer = QString::fromUtf8(text);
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
