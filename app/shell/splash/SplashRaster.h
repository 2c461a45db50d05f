#pragma once

#include <QImage>
#include <QRgb>
#include <vector>

namespace orvel::shell {

// Draws the splash's round dots and soft glows straight into an opaque RGB32 image: coverage-based
// anti-aliased discs and radial glows that fade linearly from the colour to nothing at the rim.
// Coordinates and radii are logical pixels, multiplied by `scale` on the way in.
class SplashRaster {
public:
    void attach(QImage* image, double scale);
    double scale() const { return scale_; }

    void fill(QRgb color);
    // A disc of radius r at opacity alpha (source-over).
    void dot(QRgb color, double x, double y, double r, double alpha);
    // A glow of radius r at opacity alpha; additive blending when `additive`, else source-over.
    void glow(QRgb color, double x, double y, double r, double alpha, bool additive);

private:
    QImage* image_ = nullptr;
    double scale_ = 1;
};

// Enlarges a small opaque image eight times by bilinear interpolation (pixel centres aligned, edges
// clamped). Each source row is widened once; the eight target rows between two widened rows are
// their 1/16, 3/16, ..., 15/16 blends, made by repeated averaging. Tables and widened rows are kept
// between calls and rebuilt only when the sizes change.
class BilinearUpscaler {
public:
    static constexpr int kFactor = 8;
    // `target` must be at most kFactor times `source` in each direction.
    void scale(const QImage& source, QImage& target);
    // Builds the tables and the widened rows for these sizes ahead of the first call.
    void reserve(QSize source, QSize target);

private:
    struct Tap {
        int index;
        int weight;  // of index + 1, in 1/256
    };
    void blendPair(const QRgb* a, const QRgb* b, QImage& target, int firstRow);

    std::vector<Tap> columns_;
    std::vector<QRgb> widened_;  // source height × target width
    QSize sourceSize_;
    QSize targetSize_;
};

}  // namespace orvel::shell
