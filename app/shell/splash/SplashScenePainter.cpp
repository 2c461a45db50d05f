/*
 * Composes one frame of the splash from a time and a timeline, in logical pixels centred on the
 * window. The layers go back to front: a low-resolution backdrop enlarged over the whole canvas,
 * embers, stars, particles, their halos, and last the wordmark with its underline. Particles morph
 * from figure to figure until the timeline has an end, then gather and settle on the swan's dots.
 * With reduced motion the time-driven terms are replaced by constants that show the finished
 * picture. The canvas and backdrop are kept between frames and replaced when the device size
 * changes.
 */
#include "shell/splash/SplashScenePainter.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "design/swan/SwanDots.h"
#include "design/swan/SwanDotsPainter.h"
#include "shell/splash/CueFigures.h"
#include "shell/splash/SplashMath.h"
#include "shell/splash/SplashRandom.h"
#include "shell/splash/WordmarkDots.h"

namespace orvel::shell {

using namespace splash;
using design::swanDots;

namespace {

constexpr double kSwanCentreX = 538.6;
constexpr double kSwanCentreY = 640.85;
constexpr double kRestScale = 0.2781289506953224;  // 176 / 632.8

constexpr int kBackdropDivisor = BilinearUpscaler::kFactor;

}  // namespace

// Found once and cached; it normalises the dots' order so that the last dot to settle finishes
// exactly when the forming phase does.
double SplashScenePainter::maxOrder() {
    static const double value = std::max_element(swanDots.begin(), swanDots.end(), [](const auto& a, const auto& b) {
                                    return a.order < b.order;
                                })->order;
    return value;
}

bool SplashScenePainter::prepare(QSizeF logical, double devicePixelRatio) {
    const QSize device(std::max(1, static_cast<int>(std::ceil(logical.width() * devicePixelRatio))),
                       std::max(1, static_cast<int>(std::ceil(logical.height() * devicePixelRatio))));
    const bool fresh = canvas_.size() != device;
    if (fresh) {
        canvas_ = QImage(device, QImage::Format_RGB32);
        // Rounded up with one pixel to spare: a canvas 1000 wide gets 125 + 1 = 126 columns, whose
        // 125 gaps interpolate up to column 1004. The right and bottom edges are thus blended, not
        // a repeated last pixel.
        backdrop_ = QImage((device.width() + kBackdropDivisor - 1) / kBackdropDivisor + 1,
                           (device.height() + kBackdropDivisor - 1) / kBackdropDivisor + 1, QImage::Format_RGB32);
        upscaler_.reserve(backdrop_.size(), canvas_.size());
    }
    if (canvas_.devicePixelRatio() != devicePixelRatio) canvas_.setDevicePixelRatio(devicePixelRatio);
    raster_.attach(&canvas_, devicePixelRatio);
    // With the scale divided by the same factor, the backdrop is painted in the same logical
    // coordinates as the canvas.
    backdropRaster_.attach(&backdrop_, devicePixelRatio / kBackdropDivisor);
    return fresh;
}

void SplashScenePainter::prepareCanvas(QSizeF logical, double devicePixelRatio) {
    // Written as negated comparisons so that NaN is turned away along with zero and negative
    // values.
    if (!(logical.width() > 0) || !(logical.height() > 0) || !(devicePixelRatio > 0)) return;
    if (!prepare(logical, devicePixelRatio) || canvas_.isNull()) return;
    // One write a page: every pixel is painted over by the backdrop.
    uchar* bits = canvas_.bits();
    const qsizetype bytes = canvas_.sizeInBytes();
    for (qsizetype i = 0; i < bytes; i += 4096) bits[i] = 0;
}

void SplashScenePainter::paint(QPainter& painter, QSizeF logical, double devicePixelRatio, const SplashFrame& frame) {
    const QImage& image = render(logical, devicePixelRatio, frame);
    if (image.isNull()) return;
    // The image is opaque, so it replaces the pixels instead of being blended. The painter is left
    // at opacity 1 and SourceOver, whatever it had before.
    painter.setOpacity(1);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(QPointF(0, 0), logical), image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// The result refers to the painter's own canvas, which the next call paints over; an unusable size
// or ratio yields a null image.
const QImage& SplashScenePainter::render(QSizeF logical, double devicePixelRatio, const SplashFrame& frame) {
    const double W = logical.width();
    const double H = logical.height();
    if (!(W > 0) || !(H > 0) || !(devicePixelRatio > 0)) {
        static const QImage none;
        return none;
    }
    prepare(logical, devicePixelRatio);
    const SplashTimeline& timeline = frame.timeline;
    const SplashScript& script = timeline.script();
    const bool reduced = frame.reduced;
    const double t = frame.time;

    const double cx = W / 2;
    const double cy = H / 2;
    const double M = std::max(W, H);
    const double L = std::min(0.8 * W, 0.42 * H);
    const double k = L / 632.8;
    const std::optional<double> end = timeline.end();
    const double F = timeline.formedAt();
    // The gathering (a) and the forming (d) follow each other: with 1 s and 2 s, two seconds after
    // the end a is 1 and d is 0.5. Both stay 0 while the timeline has no end.
    const double a = end ? clamp01((t - *end) / script.gatherSeconds) : 0.0;
    const double d = end ? clamp01((t - *end - script.gatherSeconds) / script.formSeconds) : 0.0;
    const double e = reduced ? 1.0 : clamp01(t / 4.5);
    const bool formed = reduced || t >= F;
    const double since = t - F;
    // A single wing beat in the second after forming: 0 at the start, -20 halfway, 0 again at the
    // end.
    const double flap = (reduced || !(since > 0 && since < 1)) ? 0.0 : -20 * (1 - std::cos(2 * kPi * since)) / 2;
    const double flash = (!formed || reduced) ? 0.0 : 0.4 * std::exp(-1.8 * std::max(since, 0.0));
    const double ghost =
        (!end || reduced) ? 0.0
                          : 0.13 * smoothstep(clamp01((t - *end) / (script.gatherSeconds + 0.6 * script.formSeconds)));
    // Stays null under reduced motion, so each use below has to be guarded by that flag.
    const CueEntry* cur = nullptr;
    std::optional<CueEntry> prev;
    if (!reduced) {
        cur = &timeline.current(t);
        prev = timeline.previous(t);
    }
    const double m = cur ? smoothstep(clamp01((t - cur->start) / kMorphSeconds)) : 1.0;
    const double spread = 1 + 1.8 * a * a;

    // Drops dots too faint or too small to see before they cost any raster work.
    auto dot = [this](QRgb color, double x, double y, double r, double alpha) {
        if (alpha <= 0.01 || r <= 0.1) return;
        raster_.dot(color, x, y, r, clamp01(alpha));
    };
    auto glow = [this](QRgb color, double x, double y, double r, double alpha, bool additive) {
        if (alpha <= 0.005 || r <= 0.5) return;
        raster_.glow(color, x, y, r, clamp01(alpha), additive);
    };

    // 1. Backdrop and 2. its four glows, smooth enough to be painted at an eighth of the resolution.
    backdropRaster_.fill(splash_colors::backdrop);
    auto backGlow = [this](QRgb color, double x, double y, double r, double alpha) {
        if (alpha <= 0.005 || r <= 0.5) return;
        backdropRaster_.glow(color, x, y, r, alpha, false);
    };
    double g1 = 0.6;
    if (!reduced) {
        g1 = std::sin(0.9 * t) * 0.15 + 0.42 + 0.2 * e + 0.25 * a + 0.1 * d;
        if (formed) g1 += 0.22 * std::exp(-1.2 * std::max(since, 0.0));
    }
    backGlow(splash_colors::warm, cx, 1.02 * H, 0.75 * M, 0.32 * g1);
    backGlow(splash_colors::deep, cx, 0.95 * H, 0.5 * M, 0.9);
    backGlow(splash_colors::warm, 0.92 * W, 0.12 * H, 0.45 * M, 0.07);
    double g2 = 0.45;
    if (!reduced) {
        g2 = 0.1 * e + 0.12 + 0.2 * a + 0.2 * smoothstep(d);
        if (formed) g2 += 0.22 * std::exp(-1.3 * since);
    }
    backGlow(splash_colors::warm, cx, cy + 0.1 * L, (1 + 0.3 * d) * L, 0.3 * g2);
    // Overwrites the whole canvas, which is why nothing clears it and why the other layers must
    // come after this.
    upscaler_.scale(backdrop_, canvas_);

    // 3. Embers.
    if (!reduced) {
        for (const SplashEmber& em : splashEmbers()) {
            // An ember climbs from 1.05 to -0.55 window heights while c runs from 0 to 2. fadeTop
            // reaches 0 at height 0.25, where c is 1, and fadeBottom is 0 at 1.05, so the jump
            // back to the bottom is never seen.
            const double c = floorMod(em.y + t * em.rise, 2);
            const double v = 1.05 - 0.8 * c;
            const double fadeTop = clamp01((v - 0.25) / 0.35);
            const double fadeBottom = clamp01((1.05 - v) / 0.1);
            const double px = (em.x + 0.01 * std::sin(0.7 * t + em.phase) + em.drift * std::sin(0.2 * t)) * W;
            const double twinkle = 0.45 * std::sin(3 * t + em.phase) + 0.55;
            const double k0 = fadeTop * fadeBottom * (0.5 * e + 0.5);
            glow(splash_colors::ember, px, v * H, 6 * em.size, 0.18 * k0 * twinkle, false);
            dot(splash_colors::ember, px, v * H, em.size, 0.75 * k0 * twinkle);
        }
    }

    // 4. Stars.
    const double starDim = reduced ? 0.35 : (1 - 0.6 * d) * 0.85;
    for (const SplashStar& s : splashStars()) {
        // Runs from -0.1 to 1; at the low end the dot is dropped, so a star goes out briefly.
        const double twinkle = reduced ? 0.7 : 0.55 * std::sin(s.speed * t + s.phase) + 0.45;
        dot(splash_colors::light, s.x * W, s.y * H, 1.2 * s.size, twinkle * starDim * 0.5);
    }

    // 5. Particles.
    const auto& particles = swanParticles();
    const double orderScale = 0.45 / maxOrder();
    const double swanTop = cy + (329.3 - kSwanCentreY) * k;
    haloCount_ = 0;
    for (int j = 0; j < kSplashParticleCount; ++j) {
        const SwanParticle& p = particles[j];
        const design::SwanDot& row = swanDots[j];
        const QPointF sw = design::wingTransform(row, flap);
        const double tx = cx + (sw.x() - kSwanCentreX) * k;
        const double ty = cy + (sw.y() - kSwanCentreY) * k;

        double fx = tx;
        double fy = ty;
        double o = 1;
        double s = 1;
        if (!reduced) {
            const CueParticle cue = p.cue();
            const FigurePoint A = figurePoint(cur->figure, cue, cur->start, t, W, H, spread);
            // Without a previous figure the morph starts from the swan itself, small and faint, at
            // rest scale.
            const FigurePoint B = prev ? figurePoint(prev->figure, cue, prev->start, t, W, H, spread)
                                       : FigurePoint{cx + (row.x - kSwanCentreX) * kRestScale,
                                                     cy + (row.y - kSwanCentreY) * kRestScale, 0.22, 1};
            // Bends the path sideways: the offset is at right angles to the line from B to A and
            // is 0 at both ends. Halfway, a swirl of 0.5 shifts the particle by 0.3 of the
            // distance.
            const double q = p.swirl * std::sin(kPi * m) * 0.6;
            fx = B.x + (A.x - B.x) * m - (A.y - B.y) * q;
            fy = B.y + (A.y - B.y) * m + (A.x - B.x) * q;
            o = B.alpha + (A.alpha - B.alpha) * m;
            s = B.scale + (A.scale - B.scale) * m;
        }

        // Staggers the arrival: order 0 travels while d goes from 0 to 0.55, the highest order
        // from 0.45 to 1. u is 0 in the figure and 1 on the swan's dot.
        const double u = reduced ? 1.0 : smootherstep(clamp01((d - row.order * orderScale) / 0.55));
        if (ghost > 0 && u < 1) dot(splash_colors::light, tx, ty, 0.8 * row.r * k, (1 - u) * ghost);

        const double z = std::sin(kPi * u) * p.swirl;
        double x = fx + (tx - fx) * u - (ty - fy) * z;
        double y = fy + (ty - fy) * u + (tx - fx) * z;
        if (!reduced && u > 0 && u < 1) {
            const double D = std::hypot(fx - cx, fy - cy);
            if (D > 0) {
                // Pushes the particle away from the centre in mid-flight and fades to 0 at both
                // ends; at the centre itself there is no direction, hence the check on D.
                const double b = std::sin(kPi * u) * (1 - 0.3 * u) * 0.3 * L * p.weight;
                x += (fx - cx) / D * b;
                y += (fy - cy) / D * b;
            }
        }
        if (!reduced) {
            // The offset is asked for at the undisturbed position and shrinks to 30 % as the
            // particle settles.
            const QPointF off = frame.particles.step(j, x, y);
            x += off.x() * (1 - 0.7 * u);
            y += off.y() * (1 - 0.7 * u);
        }

        const double h = 0.4 * p.weight + 0.75;
        // Is 1 only at the start of the very first morph, where it cancels h so that the dots have
        // the swan's plain sizes; the individual sizes then grow in with m.
        const double z0 = prev ? 0.0 : 1 - m;
        double size = row.r * kRestScale * (h + (1 - h) * z0) * s;
        size += (row.r * k - size) * u;
        size = std::max(size, 0.7);
        size *= 1 + 0.25 * flash;

        double al = 1;
        if (u < 1) {
            const double tw = reduced ? 0.6 : 0.5 * std::sin(2 * p.speed * t + p.phase) + 0.5;
            al = (0.45 * tw + 0.55) * o;
            al += (1 - al) * u;
        }
        dot(splash_colors::light, x, y, size, al);
        if (flash > 0) dot(splash_colors::warm, x, y, size, 0.85 * flash);

        // Every ninth particle in flight queues a cool halo, every sixth settled one a warm halo
        // that is stronger lower down. A particle queues at most one, and drawing waits until all
        // the dots are down, so that the light is added over them.
        if (!reduced && u < 0.9 && j % 9 == 0) {
            halos_[haloCount_++] = {x, y, 5 * size, 0.06 * al, splash_colors::coolHalo};
        } else if (u > 0.9 && j % 6 == 0) {
            const double vf = clamp01((y - swanTop) / (623.1 * k));
            halos_[haloCount_++] = {x, y + 1.5 * size, 6 * size, (0.13 * vf + 0.05) * u, splash_colors::warm};
        }
    }

    // 6. Halos, additive.
    for (int i = 0; i < haloCount_; ++i) {
        const Halo& halo = halos_[i];
        glow(halo.color, halo.x, halo.y, halo.r, halo.alpha, true);
    }

    // 7. Wordmark with its underline.
    const double T0 = F + script.pauseSeconds;
    if (!reduced && !(t > T0)) return canvas_;
    const double Gw = std::min(0.68 * W, 0.84 * L);
    const double dr = std::max(0.0066 * Gw, 1.2);
    // Left unclamped because the dots need more than 1: one with w.x = 0.5 and the largest scatter
    // is complete only at about P = 1.17.
    const double P = reduced ? 0.0 : (t - T0) / script.titleSeconds;
    const double Q = reduced ? 1.0 : smoothstep(clamp01(P));
    const double y2 = cy + 0.72 * L;
    glow(splash_colors::warm, cx, y2, 0.66 * Gw, 0.16 * Q, false);
    // The shine sweeps from -0.2 to 1.2 in 0.9 s once the title time is over; -9 keeps it away
    // under reduced motion.
    const double shinePos = reduced ? -9.0 : (t - T0 - script.titleSeconds) / 0.9 * 1.4 - 0.2;
    for (int n = 0; n < kWordmarkDotCount; ++n) {
        const WordmarkDot& w = wordmarkDots[n];
        // Dots appear from left to right, each held back by its x and by a fixed scatter computed
        // from n, so the pattern is the same in each run.
        const double A =
            reduced ? 1.0 : smoothstep(clamp01((1.35 * P - (w.x + 0.5) - ((37 * n) % 11) / 11.0 * 0.25) / 0.35));
        if (!(A > 0)) continue;
        const double shine = std::max(1 - std::abs(w.x + 0.5 - shinePos) / 0.12, 0.0);
        const double px = cx + w.x * Gw;
        const double py = y2 + w.y * Gw + (1 - A) * 8;
        dot(splash_colors::light, px, py, (0.4 * A + 0.6) * dr * (1 + 0.25 * shine), 0.95 * A);
        if (shine > 0) dot(splash_colors::warm, px, py, (1 + 0.25 * shine) * dr, 0.9 * shine);
    }
    const double g = reduced ? 1.0 : easeOutCubic(clamp01((t - T0 - 0.6 * script.titleSeconds) / 0.8));
    if (!(g > 0)) return canvas_;
    const double half = 0.42 * Gw * g;
    // The line grows out from the centre in steps of 3 × dr: with dr = 1.2 and half = 40 there are
    // 11 dots on either side, 23 in all.
    const int count = static_cast<int>(std::floor(half / (3 * dr)));
    const double y3 = y2 + 0.2 * Gw;
    glow(splash_colors::warm, cx, y3, 1.1 * half + 1, 0.2 * g, false);
    for (int i = -count; i <= count; ++i) {
        // Tapers size and opacity towards the ends; count + 1 also avoids dividing by 0 when only
        // the middle dot fits.
        const double c = 1 - std::abs(i) / double(count + 1) * 0.45;
        dot(splash_colors::ember, cx + 3 * i * dr, y3, 1.5 * dr * c,
            c * (0.15 * std::sin(3 * t - 0.4 * std::abs(i)) + 0.85));
    }
    return canvas_;
}

}  // namespace orvel::shell
