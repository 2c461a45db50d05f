#pragma once

#include <QPointF>

#include "shell/splash/SplashCue.h"

namespace orvel::shell {

// The random parameters of one particle that place it on a figure, each in [0, 1).
struct CueParticle {
    double along = 0;
    double across = 0;
    double role = 0;  // which part of the figure (outline, eye, antenna, ...)
};

// Where one particle of a figure is drawn this frame.
struct FigurePoint {
    double x = 0;
    double y = 0;
    double alpha = 1;
    double scale = 1;
};

// The point at fraction `f` of the perimeter of a w × h rectangle with corner radius `rho`,
// relative to its centre; the walk starts at the left end of the top edge and runs clockwise.
QPointF pointOnRoundedRect(double f, double w, double h, double rho);

// Places one particle on a figure that started at `start`, at time `t` (seconds since the splash
// began), on a canvas of width × height. `spread` (1 or more) speeds up the vortex only.
FigurePoint figurePoint(OrvelSplashCue cue, const CueParticle& particle, double start, double t, double width,
                        double height, double spread = 1.0);

}  // namespace orvel::shell
