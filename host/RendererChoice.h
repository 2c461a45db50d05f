#pragma once

#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace orvel::host {

// Whether an OpenGL renderer string names a rasteriser that runs on the processor (Mesa's llvmpipe,
// softpipe or swrast), where Qt Quick's software scene graph draws the same picture for less.
bool isSoftwareRasteriser(const QString& renderer);

// Whether any of the device files a hardware OpenGL driver opens exists (DRM nodes, NVIDIA's own).
bool hasGraphicsDevice(const QStringList& deviceFiles);
// The device files looked for on this system: /dev/dri/card*, /dev/dri/renderD*, /dev/nvidia0.
QStringList graphicsDeviceFiles();

// Picks the scene graph: the software one where OpenGL is emulated or missing, OpenGL with a
// hardware driver; an explicit QT_QUICK_BACKEND is left as it is. Without a graphics device OpenGL
// can only be emulated, so no OpenGL is loaded at all. Otherwise the renderer string is read in a
// short-lived child process, so the OpenGL driver (llvmpipe alone keeps tens of MiB resident) is
// never loaded by a program that draws in software; the child runs while the program starts and is
// waited for only when the first window is made.
class RendererChoice {
public:
    // Before the application object exists: starts the child when one is needed.
    RendererChoice(int& argc, char** argv);
    // Ends a child that was not waited for (a second start that opens no window).
    ~RendererChoice();
    RendererChoice(const RendererChoice&) = delete;
    RendererChoice& operator=(const RendererChoice&) = delete;

    // Before the first window: sets the scene graph and logs the choice once; returns the renderer
    // string read (empty when none was).
    QString apply();

private:
    enum class Source { Environment, NoDevice, Child };
    Source source_ = Source::Child;
    pid_t child_ = -1;
    int pipe_ = -1;
    bool applied_ = false;
};

}  // namespace orvel::host
