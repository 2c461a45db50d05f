/*
 * Paints the scene as a pure function of palette, size and time: a base colour with drifting
 * glows, rising sparks, and a top layer of vignette, haze and sun. paint() draws it through a
 * QPainter, renderLayers() returns separate images for the scene graph, and renderFlatQuarter()
 * with renderFlatRegion() builds an opaque picture piece by piece. Soft layers are rendered at a
 * quarter of the size and stretched, while sparks are drawn at full resolution. visibleChange()
 * estimates the difference between two moments from the same formulas, so a change to the motion
 * must be made in both places.
 */
#include "design/backdrop/ScenePainter.h"

#include <algorithm>

#include "design/painters/DotRaster.h"
#include "design/painters/ImageScale.h"

#include <QMutex>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>
#include <map>
#include <numbers>
#include <random>

namespace orvel::design {

namespace {

// Process-wide caches are shared by every painter; painting may run on a render thread.
QMutex& cacheMutex() {
    // Created on first use, so it exists whenever a cache is first touched, whatever the order of
    // static initialisation.
    static QMutex mutex;
    return mutex;
}

// The top 53 bits scaled by 2^-53 give a value from 0 up to but not including 1. Unlike
// std::uniform_real_distribution, whose algorithm is left to the library, this yields the same
// numbers on every platform.
double uniform(std::mt19937_64& gen) { return double(gen() >> 11) * 0x1.0p-53; }

template <typename T>
T sampleAt(const std::vector<T>& list, double p, T (*lerp)(const T&, const T&, double)) {
    if (list.empty()) return T();
    if (list.size() == 1) return list.front();
    // The entries are spread evenly over p from 0 to 1. With three entries, p = 0.75 gives x =
    // 1.5, halfway between the second and third. At p = 1, x is 2, but the index is held at 1 and
    // the fraction of 1 yields the last entry.
    const double x = p * double(list.size() - 1);
    const int i = std::clamp(int(std::floor(x)), 0, int(list.size()) - 2);
    return lerp(list[size_t(i)], list[size_t(i) + 1], x - i);
}

GlowKeyframe lerpKey(const GlowKeyframe& a, const GlowKeyframe& b, double f) {
    return {a.dx + (b.dx - a.dx) * f, a.dy + (b.dy - a.dy) * f, a.scale + (b.scale - a.scale) * f};
}
double lerpValue(const double& a, const double& b, double f) { return a + (b - a) * f; }

QSize quarterSize(QSizeF size) {
    // Rounded up and at least 1: a width of 390 becomes 98, slightly more than a quarter. Code
    // that draws into such an image therefore takes its scale from the two sizes instead of using
    // 0.25.
    return QSize(std::max(1, int(std::ceil(size.width() / 4))), std::max(1, int(std::ceil(size.height() / 4))));
}

// The one vignette image, rebuilt when its colour or the backdrop size changes.
QImage vignetteImage(const QColor& color, QSizeF size) {
    static QImage image;
    static QRgb keyColor = 0;
    static QSizeF keySize;
    // Held until the return, since the static image and its keys are read and replaced together.
    // The caller gets its own QImage, which shares the pixels.
    QMutexLocker lock(&cacheMutex());
    if (!image.isNull() && keyColor == color.rgba() && keySize == size) return image;
    const QSize q = quarterSize(size);
    QImage next(q, QImage::Format_ARGB32_Premultiplied);
    next.fill(Qt::transparent);
    const double w = q.width();
    const double h = q.height();
    QPainter p(&next);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF centre(w / 2, 0.4 * h);
    p.translate(centre);
    // Stretching about the centre turns the circle of radius 0.9 h into an ellipse with a
    // horizontal radius of 1.3 w.
    p.scale(1.3 * w / (0.9 * h), 1);
    p.translate(-centre);
    QRadialGradient g(centre, 0.9 * h);
    QColor clear = color;
    clear.setAlpha(0);
    // Fully clear up to 55 % of the radius, then rising to the vignette colour at the rim.
    g.setStops({{0, clear}, {0.55, clear}, {1, color}});
    g.setSpread(QGradient::PadSpread);
    p.fillRect(QRectF(-w, -h, 3 * w, 3 * h), g);
    p.end();
    image = std::move(next);
    keyColor = color.rgba();
    keySize = size;
    return image;
}

}  // namespace

// The sparks of one 390 x 420 tile, which forEachSpark repeats over the whole area.
const std::array<Spark, 46>& sparkTable() {
    static const std::array<Spark, 46> table = [] {
        static constexpr double radii[] = {0.6, 0.8, 0.9, 1.1, 1.3, 1.6, 2.0};
        // The fixed seed gives the same sparks in every run. The order of the draws below is part
        // of that result: an added or swapped draw moves the sparks that follow.
        std::mt19937_64 gen(11);
        std::array<Spark, 46> t{};
        for (Spark& s : t) {
            s.x = uniform(gen) * 390;
            s.y = uniform(gen) * 420;
            // A draw of 0.5 gives index 3, a radius of 1.1; the minimum keeps the index inside the
            // table.
            s.radius = radii[std::min(6, int(uniform(gen) * 7))];
            s.brightness = 0.35 + uniform(gen) * 0.65;
        }
        return t;
    }();
    return table;
}

GlowPlacement placeGlow(const SceneGlow& glow, QSizeF size, double t) {
    double p = 0;
    if (glow.period > 0) {
        // The period is half a cycle: p is 0 at t = 0, 0.5 at half the period, 1 at the period and
        // 0 again at twice the period. A glow without a period rests at p = 0, its first keyframe.
        p = 0.5 - 0.5 * std::cos(std::numbers::pi * t / glow.period);
        if (glow.reversed) p = 1 - p;
    }
    const GlowKeyframe k = sampleAt(glow.keyframes, p, lerpKey);
    const double o = sampleAt(glow.opacities, p, lerpValue);
    const double rx = glow.radii.x() * size.width();
    const double ry = glow.radii.y() * size.height();
    // Keyframe offsets count in whole glow widths and heights, hence the factor 2: with a width of
    // 400 and a radius of 0.5, rx is 200, and dx = 0.1 shifts the centre by 40.
    const double cx = glow.centre.x() * size.width() + 2 * k.dx * rx;
    const double cy = glow.centre.y() * size.height() + 2 * k.dy * ry;
    return {QRectF(QPointF(cx - k.scale * rx, cy - k.scale * ry), QPointF(cx + k.scale * rx, cy + k.scale * ry)),
            std::clamp(o, 0.0, 1.0)};
}

// A round glow, 128 pixels across, that callers stretch into the ellipse they need. Entries are
// not removed, so the returned reference stays usable after the lock is released.
const QImage& glowImage(const QColor& color, double fadeStop) {
    static std::map<std::pair<QRgb, double>, QImage> cache;  // node-based: references stay valid
    QMutexLocker lock(&cacheMutex());
    const auto key = std::make_pair(color.rgba(), fadeStop);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    QRadialGradient g(QPointF(64, 64), 64);
    QColor clear = color;
    clear.setAlpha(0);
    // Beyond fadeStop the pad spread continues the clear colour, so a smaller value gives a
    // tighter glow.
    g.setStops({{0, color}, {std::clamp(fadeStop, 0.0, 1.0), clear}});
    g.setSpread(QGradient::PadSpread);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QPointF(64, 64), 64, 64);
    p.end();
    return cache.emplace(key, std::move(image)).first->second;
}

void ScenePainter::paintBaseLayer(QPainter& painter, QSizeF size, double t) const {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    drawBaseLayer(painter, size, t, QTransform());
    painter.restore();
}

// Draws at the logical size mapped through `toDevice`; mapping the rectangles instead of scaling the
// painter keeps Qt on its fast scaled-image path.
void ScenePainter::drawBaseLayer(QPainter& painter, QSizeF size, double t, const QTransform& toDevice) const {
    painter.fillRect(toDevice.mapRect(QRectF(QPointF(0, 0), size)), palette_->baseColor);
    for (const SceneGlow& glow : palette_->glows) {
        const GlowPlacement place = placeGlow(glow, size, t);
        // renderLayers and visibleChange use the same limit, so a glow that is skipped here does
        // not cause redraws either.
        if (place.opacity <= 0.001) continue;
        const QImage& image = glowImage(glow.color, glow.fadeStop);
        painter.setOpacity(place.opacity);
        // Screen blending needs the pixels below it, which is why palettes that use it are
        // composed into one base image and not handed over as separate glows.
        painter.setCompositionMode(glow.screenBlend ? QPainter::CompositionMode_Screen
                                                    : QPainter::CompositionMode_SourceOver);
        painter.drawImage(toDevice.mapRect(place.rect), image);
    }
    // Restored because renderFlatQuarter's siblings of this layer and other callers go on with
    // opaque, normal painting.
    painter.setOpacity(1);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

namespace {

// Calls fn(centre, radius, alpha) for every spark visible at time t, layer by layer.
template <typename Fn>
void forEachSpark(QSizeF size, double t, Fn&& fn) {
    const double w = size.width();
    const double h = size.height();
    struct Layer {
        double scale, period, alpha;
    };
    // The second layer looks farther away: tiles at 0.74 of the size, a slower rise of one tile in
    // 144 s, and 0.55 of the opacity. The spark radius is not scaled.
    static constexpr Layer layers[] = {{1.0, 90, 1.0}, {0.74, 144, 0.55}};
    for (const Layer& layer : layers) {
        const double tileW = 390 * layer.scale;
        const double tileH = 420 * layer.scale;
        // The part of a tile risen so far. The wrap from 1 to 0 is seamless, because a shift by a
        // whole tile repeats the same pattern.
        double q = std::fmod(t / layer.period, 1.0);
        // fmod keeps the sign, so a negative time is brought back into 0 to 1.
        if (q < 0) q += 1;
        for (double c = 0; c < w + tileW; c += tileW) {
            // The rows run a tile past the bottom edge, since the upward shift of up to one tile
            // would otherwise leave a gap there.
            for (double r = -tileH; r < h + tileH; r += tileH) {
                for (const Spark& s : sparkTable()) {
                    const double sx = s.x * layer.scale + c;
                    if (sx > w) continue;
                    const double sy = s.y * layer.scale + r - q * tileH;
                    if (sy < 0 || sy > h) continue;
                    const double v = sy / h;
                    // A spark appears at the bottom edge, is at full strength between 0.88 and
                    // 0.62 of the height, and is gone at 0.18. At v = 0.94 the fade is 0.06 / 0.12
                    // = 0.5, and at v = 0.40 it is 0.22 / 0.44 = 0.5.
                    double fade;
                    if (v < 0.18)
                        fade = 0;
                    else if (v < 0.62)
                        fade = (v - 0.18) / 0.44;
                    else if (v < 0.88)
                        fade = 1;
                    else
                        fade = (1 - v) / 0.12;
                    if (fade <= 0) continue;
                    // The other factors are at most 1, so the alpha does not exceed 0.302.
                    fn(QPointF(sx, sy), s.radius, 0.302 * s.brightness * fade * layer.alpha);
                }
            }
        }
    }
}

// The drawing code tests the palette's sparkleColor for presence only and paints with this colour.
const QColor kSparkColor(0xBA, 0x54, 0x30);

}  // namespace

void ScenePainter::paintSparks(QPainter& painter, QSizeF size, double t) const {
    // An empty area must stop here: forEachSpark divides by the height.
    if (!palette_->sparkleColor || size.width() <= 0 || size.height() <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    QColor color = kSparkColor;
    forEachSpark(size, t, [&](QPointF at, double radius, double alpha) {
        color.setAlphaF(float(alpha));
        painter.setBrush(color);
        painter.drawEllipse(at, radius, radius);
    });
    painter.restore();
}

void ScenePainter::rasterSparks(QImage& image, QSizeF size, double t) const {
    // The image stands for the whole picture, so its origin is 0 and its own pixel ratio applies.
    rasterSparks(image, QPoint(0, 0), size, t, image.devicePixelRatio());
}

void ScenePainter::rasterSparks(QImage& image, QPoint origin, QSizeF size, double t, double ratio) const {
    if (!palette_->sparkleColor || size.width() <= 0 || size.height() <= 0) return;
    forEachSpark(size, t, [&](QPointF at, double radius, double alpha) {
        // Positions and radii become pixels of the whole picture; origin is the picture pixel that
        // lies in the image's top left corner.
        blendDisc(image, origin, at * ratio, radius * ratio, kSparkColor, alpha);
    });
}

void ScenePainter::paintTopLayer(QPainter& painter, QSizeF size, double t) const {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    drawTopLayer(painter, size, t, QTransform());
    painter.restore();
}

void ScenePainter::drawTopLayer(QPainter& painter, QSizeF size, double t, const QTransform& toDevice) const {
    const QRectF area(QPointF(0, 0), size);
    if (palette_->vignetteColor)
        painter.drawImage(toDevice.mapRect(area), vignetteImage(*palette_->vignetteColor, size));
    // The sun belongs to the haze: a palette without haze colours ends here, whatever its
    // sunColor.
    if (palette_->hazeColors.empty()) return;
    const QRectF band = toDevice.mapRect(QRectF(0, 0, size.width(), 210));
    QLinearGradient haze(band.topLeft(), band.bottomLeft());
    const auto& colors = palette_->hazeColors;
    QGradientStops stops;
    // The stops are spread evenly: three colours sit at 0, 0.5 and 1. A single colour gets
    // position 0, which avoids a division by zero.
    for (size_t i = 0; i < colors.size(); ++i)
        stops.append({colors.size() > 1 ? double(i) / double(colors.size() - 1) : 0.0, colors[i]});
    haze.setStops(stops);
    haze.setSpread(QGradient::PadSpread);
    painter.fillRect(band, haze);
    if (!palette_->sunColor) return;
    const double c = std::cos(std::numbers::pi * t / 58);
    const double s = 0.5 - 0.5 * c;
    // s runs from 0 to 1 in 58 s and back in the next 58. The centre thereby moves from (width -
    // 150.4, 23.4) to (width - 38.4, 2.4).
    const QPointF centre(size.width() - 100 + (0.4 * s - 0.18) * 280, (0.04 - 0.1 * s) * 210 + 15);
    painter.drawImage(toDevice.mapRect(QRectF(centre.x() - 105, centre.y() - 140, 210, 280)),
                      glowImage(*palette_->sunColor, 1.0));
}

namespace {

// A soft glow drawn into `rect` at `opacity` moved from `a` to `b`. The fade is an ellipse, so a pixel
// changes by at most the slope along each axis (alpha x 255 over that axis's fade radius) times the
// shift along it.
double glowChange(const QColor& color, double fadeStop, const GlowPlacement& a, const GlowPlacement& b) {
    const double levels = color.alphaF() * 255;
    // The larger shift of the two opposite edges covers a glow that moves as well as one that
    // grows or shrinks.
    const double shiftX = std::max(std::abs(a.rect.left() - b.rect.left()), std::abs(a.rect.right() - b.rect.right()));
    const double shiftY = std::max(std::abs(a.rect.top() - b.rect.top()), std::abs(a.rect.bottom() - b.rect.bottom()));
    // The lower bounds here and below keep the divisions finite for a hard-edged or tiny glow.
    const double stop = std::max(fadeStop, 0.01);
    const double fadeX = std::max(0.5 * b.rect.width() * stop, 1.0);
    const double fadeY = std::max(0.5 * b.rect.height() * stop, 1.0);
    const double opacity = std::max(a.opacity, b.opacity);
    // Example: an opaque colour at a steady opacity of 0.5, shifted 1 pixel sideways over a fade
    // of 100, gives 255 * 0.5 * 0.01, about 1.3 levels.
    return levels * (opacity * (shiftX / fadeX + shiftY / fadeY) + std::abs(a.opacity - b.opacity));
}

// The same curve as s in drawTopLayer; the two must stay equal for the estimate to fit the
// drawing.
double sunPlace(double t) { return 0.5 - 0.5 * std::cos(std::numbers::pi * t / 58); }

}  // namespace

double ScenePainter::visibleChange(QSizeF size, double from, double to) const {
    if (from == to || size.width() <= 0 || size.height() <= 0) return 0;
    double change = 0;
    for (const SceneGlow& glow : palette_->glows) {
        // A glow without a period does not move, so it adds no change.
        if (glow.period <= 0) continue;
        const GlowPlacement a = placeGlow(glow, size, from);
        const GlowPlacement b = placeGlow(glow, size, to);
        if (a.opacity <= 0.001 && b.opacity <= 0.001) continue;
        // The result is the largest change of a single element, not the sum of them all.
        change = std::max(change, glowChange(glow.color, glow.fadeStop, a, b));
    }
    if (palette_->sunColor) {
        // The drifting light: a 210 x 280 glow whose centre moves by the two terms of its place.
        const double ds = std::abs(sunPlace(to) - sunPlace(from));
        change = std::max(change, palette_->sunColor->alphaF() * 255 * (0.4 * 280 * ds / 105 + 0.1 * 210 * ds / 140));
    }
    if (palette_->sparkleColor) {
        // The sparks of the faster layer rise one 420-pixel tile per 90 s.
        const double rise = std::abs(to - from) / 90 * 420;
        // Half a pixel of rise takes about 0.11 s. From there on the change is rated 255, the full
        // colour range, which forces a drawing; below it the sparks count as still.
        if (rise >= 0.5) change = std::max(change, 255.0);
    }
    return change;
}

// The sun needs no test of its own, because it is drawn only together with the haze.
bool ScenePainter::hasTopLayer() const { return palette_->vignetteColor || !palette_->hazeColors.empty(); }

// Renders the base or the top layer into a buffer that is kept between calls. The size must not be
// empty, since the scale divides by it; the callers check that first.
void ScenePainter::renderQuarter(QImage& target, QSizeF size, double t, bool base) {
    const QSize q = quarterSize(size);
    // The base is opaque (it starts with the base colour), so it needs no alpha channel.
    const QImage::Format format = base ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    if (target.size() != q || target.format() != format) target = QImage(q, format);
    // The top layer leaves pixels untouched, so the last frame has to be wiped; the base covers
    // the whole image by itself.
    if (!base) target.fill(Qt::transparent);
    QPainter p(&target);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Each axis has its own factor because of the rounding up: 98 / 390 is about 0.2513.
    const QTransform toQuarter = QTransform::fromScale(q.width() / size.width(), q.height() / size.height());
    if (base)
        drawBaseLayer(p, size, t, toQuarter);
    else
        drawTopLayer(p, size, t, toQuarter);
}

SceneLayers ScenePainter::renderLayers(QSizeF size, double t, double pixelRatio) {
    SceneLayers layers;
    if (size.width() <= 0 || size.height() <= 0) return layers;
    auto fullImage = [&]() {
        QImage image((size * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(pixelRatio);
        image.fill(Qt::transparent);
        return image;
    };
    // Decides which fields are filled: with screen blending, base and top are quarter-size images;
    // otherwise base stays null, glows lists the placements, and top has full size.
    layers.quarter = palette_->anyScreenBlend();
    if (layers.quarter) {
        renderQuarter(base_, size, t, true);
        renderQuarter(top_, size, t, false);
        layers.base = base_;
        layers.top = top_;
    } else {
        // The direct path does not use the quarter-size buffers, so their memory is given back.
        base_ = QImage();
        top_ = QImage();
        for (const SceneGlow& glow : palette_->glows) {
            const GlowPlacement place = placeGlow(glow, size, t);
            // The entry points into the palette, so the layers must be used while that palette
            // exists.
            if (place.opacity > 0.001) layers.glows.push_back({&glow, place});
        }
        if (hasTopLayer()) {
            layers.top = fullImage();
            QPainter p(&layers.top);
            paintTopLayer(p, size, t);
        }
    }
    if (palette_->sparkleColor) {
        // The buffer is reused from update to update once the previous frame let go of it.
        const QSize pixels = (size * pixelRatio).toSize();
        if (sparks_.size() != pixels || sparks_.devicePixelRatio() != pixelRatio) {
            sparks_ = fullImage();
        } else {
            sparks_.fill(Qt::transparent);
        }
        rasterSparks(sparks_, size, t);
        layers.sparks = sparks_;
    }
    return layers;
}

const QImage& ScenePainter::renderFlat(QSizeF size, double t, double pixelRatio) {
    if (size.width() <= 0 || size.height() <= 0) {
        flat_ = QImage();
        return flat_;
    }
    renderFlatQuarter(size, t);
    stretchOpaque(flatQuarter_, (size * pixelRatio).toSize(), flat_);
    // Has to come before the sparks, because that overload of rasterSparks reads the ratio from
    // the image.
    flat_.setDevicePixelRatio(pixelRatio);
    // Sparks over the top layer: its vignette and haze lie where sparks are faint or absent.
    if (palette_->sparkleColor) rasterSparks(flat_, size, t);
    return flat_;
}

// Base and top layer in one opaque picture, without sparks: stretching would blur them, so
// renderFlat and renderFlatRegion add them afterwards at full resolution. The returned reference
// is to a member that the next call overwrites.
const QImage& ScenePainter::renderFlatQuarter(QSizeF size, double t) {
    if (size.width() <= 0 || size.height() <= 0) {
        flatQuarter_ = QImage();
        return flatQuarter_;
    }
    renderQuarter(flatQuarter_, size, t, true);
    if (hasTopLayer()) {
        QPainter p(&flatQuarter_);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        const QSize q = flatQuarter_.size();
        drawTopLayer(p, size, t, QTransform::fromScale(q.width() / size.width(), q.height() / size.height()));
    }
    return flatQuarter_;
}

void ScenePainter::renderFlatRegion(const QImage& quarter, QSizeF size, double t, double pixelRatio, QRect region,
                                    QImage& target) const {
    const QSize pixels = (size * pixelRatio).toSize();
    // The target's corner stands for the corner of the cut region. A caller whose region reaches
    // past the top or left edge must expect that shift; FlatSceneNode cuts its bands to the
    // picture beforehand.
    region &= QRect(QPoint(0, 0), pixels);
    if (quarter.isNull() || region.isEmpty()) return;
    stretchOpaqueRegion(quarter, pixels, region, target);
    // The region's corner as origin keeps sparks continuous across neighbouring bands.
    if (palette_->sparkleColor) rasterSparks(target, region.topLeft(), size, t, pixelRatio);
}

void ScenePainter::paint(QPainter& painter, QSizeF size, double t) {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRectF area(QPointF(0, 0), size);
    if (palette_->anyScreenBlend() && size.width() > 0 && size.height() > 0) {
        // Screen blending takes place inside this opaque image, so it does not depend on what the
        // target painter already holds.
        renderQuarter(base_, size, t, true);
        painter.drawImage(area, base_);
        paintSparks(painter, size, t);
        renderQuarter(top_, size, t, false);
        painter.drawImage(area, top_);
    } else {
        base_ = QImage();
        top_ = QImage();
        paintBaseLayer(painter, size, t);
        paintSparks(painter, size, t);
        paintTopLayer(painter, size, t);
    }
    painter.restore();
}

}  // namespace orvel::design
