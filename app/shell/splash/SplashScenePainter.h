#pragma once

#include <QImage>
#include <QRgb>
#include <QSizeF>
#include <array>

#include "shell/splash/SplashRaster.h"
#include "shell/splash/SplashTimeline.h"
#include "shell/splash/SwanParticleField.h"

class QPainter;

namespace orvel::shell {

// The splash's own colours (opaque; each draw applies its alpha).
namespace splash_colors {
inline constexpr QRgb backdrop = 0xFF161312;  // 22, 19, 18
inline constexpr QRgb ember = 0xFFD8704F;     // 216, 112, 79
inline constexpr QRgb warm = 0xFFC9664A;      // 201, 102, 74
inline constexpr QRgb deep = 0xFF33201A;      // 51, 32, 26
inline constexpr QRgb light = 0xFFE4E8ED;     // 228, 232, 237
inline constexpr QRgb coolHalo = 0xFFDCE4EE;  // 220, 228, 238
}  // namespace splash_colors

// What one frame of the splash scene is painted from.
struct SplashFrame {
    const SplashTimeline& timeline;
    double time;
    bool reduced;
    SwanParticleField& particles;
};

// Paints the splash scene in seven layers: backdrop, glows, embers, stars, particles, their halos
// and the wordmark. The whole canvas is painted every frame into the painter's own opaque image
// (the backdrop and its four large glows at an eighth of the resolution, enlarged bilinearly); nothing
// is allocated per frame once the canvas exists.
class SplashScenePainter {
public:
    // One frame into the painter's canvas of `logical` size at `devicePixelRatio`.
    const QImage& render(QSizeF logical, double devicePixelRatio, const SplashFrame& frame);
    // One frame onto `painter`, filling `logical`, rendered at `devicePixelRatio`.
    void paint(QPainter& painter, QSizeF logical, double devicePixelRatio, const SplashFrame& frame);

    // Makes the canvas of `logical` size at `devicePixelRatio` with every page of it in memory, so
    // the first frame paints into memory that is there. May run on another thread while nothing
    // else uses the painter.
    void prepareCanvas(QSizeF logical, double devicePixelRatio);

    // The largest value of the swan table's order column.
    static double maxOrder();

private:
    struct Halo {
        double x, y, r, alpha;
        QRgb color;
    };

    // Attaches the rasters to a canvas of this size; true when the canvas was made anew.
    bool prepare(QSizeF logical, double devicePixelRatio);

    QImage canvas_;
    QImage backdrop_;  // an eighth of the resolution
    SplashRaster raster_;
    SplashRaster backdropRaster_;
    BilinearUpscaler upscaler_;
    std::array<Halo, kSplashParticleCount> halos_{};
    int haloCount_ = 0;
};

}  // namespace orvel::shell
