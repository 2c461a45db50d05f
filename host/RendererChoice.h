#pragma once

#include <QString>

namespace orvel::host {

// Whether an OpenGL renderer string names a rasteriser that runs on the processor (Mesa's llvmpipe,
// softpipe or swrast), where Qt Quick's software scene graph draws the same picture for less.
bool isSoftwareRasteriser(const QString& renderer);

// Picks the scene graph before the application object exists: the software one where OpenGL is
// emulated or missing, OpenGL with a hardware driver; an explicit QT_QUICK_BACKEND is left as it is.
// The renderer string is read in a short-lived child process, so the OpenGL driver (llvmpipe alone
// keeps tens of MiB resident) is never loaded by a program that draws in software. Logs the choice
// once and returns the renderer string it read (empty when it read none).
QString chooseSceneGraphBackend(int& argc, char** argv);

}  // namespace orvel::host
