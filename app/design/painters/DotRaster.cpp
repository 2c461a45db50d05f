/*
 * Blends small filled circles directly into the pixels of a 32-bit image, with no path fill. A
 * caller asks directDotTarget whether its painter draws on such an image under a plain uniform
 * scale, and on success maps centre and radius to device pixels before it calls blendDisc. Each
 * pixel's cover comes from the distance of its centre to the disc's centre, is corrected so that
 * the disc keeps its area, and is then mixed over what the image holds.
 */
#include "design/painters/DotRaster.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace orvel::design {

void blendDisc(QImage& image, QPointF centre, double radius, const QColor& color, double alpha) {
    blendDisc(image, QPoint(0, 0), centre, radius, color, alpha);
}

void blendDisc(QImage& image, QPoint origin, QPointF centre, double radius, const QColor& color, double alpha) {
    const float a0 = float(color.alphaF() * alpha);
    if (a0 <= 0 || radius <= 0) return;
    // x and y below are pixels of the whole picture; the image holds those from `origin` on.
    const int x0 = std::max(origin.x(), int(std::floor(centre.x() - radius - 1)));
    const int x1 = std::min(origin.x() + image.width() - 1, int(std::ceil(centre.x() + radius + 1)));
    const int y0 = std::max(origin.y(), int(std::floor(centre.y() - radius - 1)));
    const int y1 = std::min(origin.y() + image.height() - 1, int(std::ceil(centre.y() + radius + 1)));
    if (x0 > x1 || y0 > y1) return;
    // Cover is full up to half a pixel inside the rim and 0 from half a pixel outside it. For
    // radius 2 this is 2.5: a pixel centre at distance 1.5 gets 1, at 2 gets 0.5, at 2.5 nothing.
    const float outer = float(radius) + 0.5f;
    const float outer2 = outer * outer;
    const float cx = float(centre.x()), cy = float(centre.y());
    auto cover = [&](int x, int y) {
        const float dx = float(x) + 0.5f - cx;
        const float dy = float(y) + 0.5f - cy;
        const float d2 = dx * dx + dy * dy;
        return d2 >= outer2 ? 0.0f : std::min(1.0f, outer - std::sqrt(d2));
    };
    // The ramp adds about pi/12 to the disc's area, which matters for dots of a pixel or two; scale it
    // so every dot keeps its true area. Below a pixel, measure what the ramp covers (over the whole
    // box, also where it leaves the image).
    float norm;
    if (radius >= 1.0) {
        // Radius 1 gives 12/13, about 0.92; larger dots come ever closer to 1.
        norm = float(radius * radius / (radius * radius + 1.0 / 12.0));
    } else {
        float sum = 0;
        const int bx0 = int(std::floor(centre.x() - radius - 1)), bx1 = int(std::ceil(centre.x() + radius + 1));
        const int by0 = int(std::floor(centre.y() - radius - 1)), by1 = int(std::ceil(centre.y() + radius + 1));
        for (int y = by0; y <= by1; ++y)
            for (int x = bx0; x <= bx1; ++x) sum += cover(x, y);
        norm = sum > 0 ? std::min(1.0f, float(3.14159265 * radius * radius) / sum) : 1.0f;
    }
    const float r = float(color.red()), g = float(color.green()), b = float(color.blue());
    for (int y = y0; y <= y1; ++y) {
        // Shifted back so that line[x] takes an x of the whole picture: with an origin at x = 100,
        // line[100] is the first pixel held in this row.
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y - origin.y())) - origin.x();
        for (int x = x0; x <= x1; ++x) {
            const float c = cover(x, y);
            if (c <= 0) continue;
            const float a = a0 * c * norm;
            const float keep = 1 - a;
            const QRgb dst = line[x];
            // The colour is multiplied by its cover because the stored pixels are premultiplied:
            // red 255 at a = 0.5 over a transparent pixel gives red 128 and alpha 128.
            line[x] =
                qRgba(int(r * a + float(qRed(dst)) * keep + 0.5f), int(g * a + float(qGreen(dst)) * keep + 0.5f),
                      int(b * a + float(qBlue(dst)) * keep + 0.5f), int(255 * a + float(qAlpha(dst)) * keep + 0.5f));
        }
    }
}

QImage* directDotTarget(QPainter& painter, QTransform* toDevice) {
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    if (image->format() != QImage::Format_ARGB32_Premultiplied && image->format() != QImage::Format_RGB32)
        return nullptr;
    if (painter.hasClipping() || painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        painter.opacity() != 1.0)
        return nullptr;
    const QTransform t = painter.deviceTransform();
    // Unequal scales would turn the disc into an ellipse, which one radius cannot describe.
    if (t.type() > QTransform::TxScale || std::abs(t.m11() - t.m22()) > 1e-9) return nullptr;
    if (toDevice) *toDevice = t;
    return image;
}

}  // namespace orvel::design
