/*
 * Paints discs and glows pixel by pixel into a 32-bit image and enlarges a small image eightfold.
 * Opacities become integer weights from 0 to 256, so that a full weight reproduces the colour
 * exactly and a shift by 8 replaces the division. Shapes are scaled to device pixels, clipped to
 * the image and then blended row by row. The enlargement first widens each source row with
 * precomputed column weights, then blends neighbouring widened rows downwards. Where SSE2 is
 * available it handles four pixels at a time and the plain loops finish the rest.
 */
#include "shell/splash/SplashRaster.h"

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvel::shell {

namespace {

// x × (256 − w) + y × w per channel, two channels per 32-bit step (w in 0..256).
inline QRgb interpolate256(QRgb x, QRgb y, unsigned w) {
    const unsigned v = 256 - w;
    // The mask leaves eight free bits above each channel, and 255 × 256 = 65280 still fits in 16
    // bits, so the two channels cannot spill into each other. The alpha and green pair skips the
    // shift down because its result belongs eight bits higher anyway.
    unsigned rb = ((x & 0xff00ffu) * v + (y & 0xff00ffu) * w) >> 8;
    unsigned ag = (((x >> 8) & 0xff00ffu) * v + ((y >> 8) & 0xff00ffu) * w);
    return (rb & 0xff00ffu) | (ag & 0xff00ff00u);
}

// The colour over an opaque pixel at opacity a (0..256).
inline QRgb over(QRgb dst, QRgb color, unsigned a) { return interpolate256(dst, color, a) | 0xff000000u; }

// Adds the colour weighted by a/256 and stops at 255, so overlapping glows saturate instead of
// wrapping round. qRgb sets the alpha to opaque.
inline QRgb plus(QRgb dst, int r, int g, int b, int a) {
    return qRgb(std::min(qRed(dst) + ((r * a) >> 8), 255), std::min(qGreen(dst) + ((g * a) >> 8), 255),
                std::min(qBlue(dst) + ((b * a) >> 8), 255));
}

// The rounded-up mean of two pixels, channel by channel.
inline QRgb average(QRgb a, QRgb b) { return (a | b) - (((a ^ b) & 0xfefefefeu) >> 1); }

// One row of a glow from x0 to x1: opacity a256 × (1 − √(q × invR2)) with q the squared distance
// of the pixel centre from (cx, cy); dy2 is the row's squared vertical distance.
template <bool additive>
void glowSpan(QRgb* line, int x0, int x1, double cx, double dy2, double invR2, int a256, QRgb color) {
    int px = x0;
#if defined(__SSE2__)
    const __m128 inv = _mm_set1_ps(static_cast<float>(invR2));
    const __m128 vdy2 = _mm_set1_ps(static_cast<float>(dy2));
    const __m128 one = _mm_set1_ps(1.0f);
    // Floor for q: at the exact centre q is 0, its reciprocal root is infinite, and their product
    // would be NaN.
    const __m128 tiny = _mm_set1_ps(1e-12f);
    const __m128 zerof = _mm_setzero_ps();
    const __m128 scale = _mm_set1_ps(static_cast<float>(a256));
    const __m128 four = _mm_set1_ps(4.0f);
    const __m128i zero = _mm_setzero_si128();
    const __m128i c16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(color)), zero);
    const __m128i full = _mm_set1_epi16(256);
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xff000000u));
    __m128 dx = _mm_add_ps(_mm_set1_ps(static_cast<float>(px + 0.5 - cx)), _mm_set_ps(3, 2, 1, 0));
    for (; px + 4 <= x1 + 1; px += 4, dx = _mm_add_ps(dx, four)) {
        // √q as q × 1/√q: the approximate reciprocal is ample for 8-bit opacity.
        const __m128 q = _mm_max_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(dx, dx), vdy2), inv), tiny);
        // The lower clamp gives pixels beyond the rim a weight of 0, which leaves them unchanged,
        // as the skip in the plain loop does.
        const __m128 prof = _mm_max_ps(_mm_sub_ps(one, _mm_mul_ps(q, _mm_rsqrt_ps(q))), zerof);
        const __m128i w32 = _mm_cvttps_epi32(_mm_mul_ps(prof, scale));
        const __m128i w16 = _mm_packs_epi32(w32, w32);         // w0 w1 w2 w3 (twice)
        const __m128i wpair = _mm_unpacklo_epi16(w16, w16);    // w0 w0 w1 w1 w2 w2 w3 w3
        const __m128i wlo = _mm_unpacklo_epi32(wpair, wpair);  // w0 ×4, w1 ×4
        const __m128i whi = _mm_unpackhi_epi32(wpair, wpair);  // w2 ×4, w3 ×4
        __m128i* at = reinterpret_cast<__m128i*>(line + px);
        const __m128i d = _mm_loadu_si128(at);
        const __m128i dlo = _mm_unpacklo_epi8(d, zero);
        const __m128i dhi = _mm_unpackhi_epi8(d, zero);
        __m128i result;
        if constexpr (additive) {
            // The product reaches at most 255 × 256 = 65280, which fits an unsigned 16-bit lane;
            // the shift must therefore be the logical one, since an arithmetic shift would take
            // large products for negative.
            const __m128i slo = _mm_srli_epi16(_mm_mullo_epi16(c16, wlo), 8);
            const __m128i shi = _mm_srli_epi16(_mm_mullo_epi16(c16, whi), 8);
            result = _mm_adds_epu8(d, _mm_packus_epi16(slo, shi));
        } else {
            // The two weights add up to 256, so the sum also stays within 65280.
            const __m128i lo = _mm_srli_epi16(
                _mm_add_epi16(_mm_mullo_epi16(dlo, _mm_sub_epi16(full, wlo)), _mm_mullo_epi16(c16, wlo)), 8);
            const __m128i hi = _mm_srli_epi16(
                _mm_add_epi16(_mm_mullo_epi16(dhi, _mm_sub_epi16(full, whi)), _mm_mullo_epi16(c16, whi)), 8);
            result = _mm_packus_epi16(lo, hi);
        }
        _mm_storeu_si128(at, _mm_or_si128(result, alphaMask));
    }
#endif
    // Finishes the last one to three pixels of the span, or the whole span without SSE2.
    const int cr = qRed(color), cg = qGreen(color), cb = qBlue(color);
    for (; px <= x1; ++px) {
        const double dx = px + 0.5 - cx;
        const double q = (dx * dx + dy2) * invR2;
        if (q >= 1) continue;
        const unsigned a = static_cast<unsigned>((1 - std::sqrt(q)) * a256);
        if (a == 0) continue;
        if constexpr (additive) {
            line[px] = plus(line[px], cr, cg, cb, static_cast<int>(a));
        } else {
            line[px] = over(line[px], color, a);
        }
    }
}

}  // namespace

// Keeps the bare pointer without owning the image, so the image must outlive the drawing calls.
// The other methods use the pointer unchecked and need this call first.
void SplashRaster::attach(QImage* image, double scale) {
    image_ = image;
    scale_ = scale;
}

void SplashRaster::fill(QRgb color) { image_->fill(color); }

void SplashRaster::dot(QRgb color, double x, double y, double r, double alpha) {
    x *= scale_;
    y *= scale_;
    r *= scale_;
    // Below half a pixel a dot is drawn as a half-pixel disc with its area's share of opacity.
    if (r < 0.5) {
        // A radius of 0.25 device pixels, for example, is drawn at radius 0.5 with a quarter of
        // the opacity, so tiny dots fade out instead of vanishing between pixel centres.
        alpha *= (r / 0.5) * (r / 0.5);
        r = 0.5;
    }
    const int w = image_->width();
    const int h = image_->height();
    // The extra half pixel makes room for the soft rim; clamping to the image keeps the row
    // pointers and indices in range.
    const int x0 = std::max(0, static_cast<int>(std::floor(x - r - 0.5)));
    const int x1 = std::min(w - 1, static_cast<int>(std::ceil(x + r + 0.5)));
    const int y0 = std::max(0, static_cast<int>(std::floor(y - r - 0.5)));
    const int y1 = std::min(h - 1, static_cast<int>(std::ceil(y + r + 0.5)));
    if (x0 > x1 || y0 > y1) return;
    const double a256 = std::min(alpha, 1.0) * 256;
    const double outer = (r + 0.5) * (r + 0.5);
    // At the minimum radius there is no fully covered core, and -1 can never be reached by a
    // squared distance.
    const double inner = r > 0.5 ? (r - 0.5) * (r - 0.5) : -1;
    for (int py = y0; py <= y1; ++py) {
        QRgb* line = reinterpret_cast<QRgb*>(image_->scanLine(py));
        const double dy = py + 0.5 - y;
        const double dy2 = dy * dy;
        for (int px = x0; px <= x1; ++px) {
            const double dx = px + 0.5 - x;
            const double q = dx * dx + dy2;
            if (q >= outer) continue;
            // Coverage falls linearly from 1 at r - 0.5 to 0 at r + 0.5: with r = 2, a pixel
            // centre at distance 1.75 gets 0.75. The skip above keeps it from going negative.
            const double coverage = q <= inner ? 1.0 : r + 0.5 - std::sqrt(q);
            const int a = static_cast<int>(coverage * a256);
            if (a > 0) line[px] = over(line[px], color, static_cast<unsigned>(a));
        }
    }
}

void SplashRaster::glow(QRgb color, double x, double y, double r, double alpha, bool additive) {
    x *= scale_;
    y *= scale_;
    r *= scale_;
    if (r <= 0.5) return;
    const int w = image_->width();
    const int h = image_->height();
    const int y0 = std::max(0, static_cast<int>(std::floor(y - r)));
    const int y1 = std::min(h - 1, static_cast<int>(std::ceil(y + r)));
    if (y0 > y1 || x + r < 0 || x - r >= w) return;
    const int a256 = static_cast<int>(std::min(alpha, 1.0) * 256);
    if (a256 <= 0) return;
    const double invR2 = 1 / (r * r);
    for (int py = y0; py <= y1; ++py) {
        const double dy = py + 0.5 - y;
        // Half the width of the circle in this row, squared: with r = 5 and dy = 3 the chord is 4,
        // so only pixels about 4 either side of x are visited. Rows that miss the circle are
        // skipped before the root is taken.
        const double chord2 = r * r - dy * dy;
        if (chord2 <= 0) continue;
        const double chord = std::sqrt(chord2);
        const int x0 = std::max(0, static_cast<int>(std::floor(x - chord)));
        const int x1 = std::min(w - 1, static_cast<int>(std::ceil(x + chord)));
        if (x0 > x1) continue;
        QRgb* line = reinterpret_cast<QRgb*>(image_->scanLine(py));
        if (additive) {
            glowSpan<true>(line, x0, x1, x, dy * dy, invR2, a256, color);
        } else {
            glowSpan<false>(line, x0, x1, x, dy * dy, invR2, a256, color);
        }
    }
}

void BilinearUpscaler::blendPair(const QRgb* a, const QRgb* b, QImage& target, int firstRow) {
    const int tw = target.width();
    const int th = target.height();
    const int rows = std::min(kFactor, th - firstRow);
    if (rows <= 0) return;
    std::array<QRgb*, kFactor> out{};
    for (int m = 0; m < rows; ++m) out[m] = reinterpret_cast<QRgb*>(target.scanLine(firstRow + m));
    int x = 0;
#if defined(__SSE2__)
    // The vector path writes all eight rows at once, so a group cut off by the bottom of the
    // target is left to the plain loop, which writes only the rows that exist.
    if (rows == kFactor) {
        for (; x + 4 <= tw; x += 4) {
            const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
            const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
            // Each average halves the gap between two known blends. With a = 0 and b = 160: m =
            // 80, q1 = 40, e1 = 20, and the first rows get 10 and 30, which are 1/16 and 3/16 of
            // 160. This average rounds up just as average() does, so both paths give equal pixels.
            const __m128i m = _mm_avg_epu8(pa, pb);
            const __m128i q1 = _mm_avg_epu8(pa, m);
            const __m128i q3 = _mm_avg_epu8(m, pb);
            const __m128i e1 = _mm_avg_epu8(pa, q1);
            const __m128i e3 = _mm_avg_epu8(q1, m);
            const __m128i e5 = _mm_avg_epu8(m, q3);
            const __m128i e7 = _mm_avg_epu8(q3, pb);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out[0] + x), _mm_avg_epu8(pa, e1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out[1] + x), _mm_avg_epu8(e1, q1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out[2] + x), _mm_avg_epu8(q1, e3));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out[3] + x), _mm_avg_epu8(e3, m));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out[4] + x), _mm_avg_epu8(m, e5));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out[5] + x), _mm_avg_epu8(e5, q3));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out[6] + x), _mm_avg_epu8(q3, e7));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out[7] + x), _mm_avg_epu8(e7, pb));
        }
    }
#endif
    for (; x < tw; ++x) {
        const QRgb pa = a[x], pb = b[x];
        const QRgb m = average(pa, pb);
        const QRgb q1 = average(pa, m), q3 = average(m, pb);
        const QRgb e1 = average(pa, q1), e3 = average(q1, m), e5 = average(m, q3), e7 = average(q3, pb);
        const std::array<QRgb, kFactor> v{average(pa, e1), average(e1, q1), average(q1, e3), average(e3, m),
                                          average(m, e5),  average(e5, q3), average(q3, e7), average(e7, pb)};
        for (int r = 0; r < rows; ++r) out[r][x] = v[r];
    }
}

void BilinearUpscaler::reserve(QSize source, QSize target) {
    if (sourceSize_ == source && targetSize_ == target) return;
    const int sw = source.width();
    const int tw = target.width();
    if (sw <= 0 || source.height() <= 0 || tw <= 0 || target.height() <= 0) return;
    columns_.resize(tw);
    for (int i = 0; i < tw; ++i) {
        // Maps the centre of target column i to source columns: i = 4 gives 4.5 / 8 - 0.5 =
        // 0.0625, that is index 0 with weight 16. Columns 0 to 3 would fall below 0 and are
        // clamped to the left edge.
        const double s = std::clamp((i + 0.5) / kFactor - 0.5, 0.0, double(sw - 1));
        // Stopping at sw - 2 keeps index + 1 inside the row; the right edge is then expressed as
        // weight 256 on the last column.
        const int index = std::min(static_cast<int>(s), std::max(sw - 2, 0));
        columns_[i] = {index, static_cast<int>(std::lround((s - index) * 256))};
    }
    widened_.assign(static_cast<size_t>(source.height()) * tw, 0);
    sourceSize_ = source;
    targetSize_ = target;
}

void BilinearUpscaler::scale(const QImage& source, QImage& target) {
    const int sw = source.width();
    const int sh = source.height();
    const int tw = target.width();
    const int th = target.height();
    if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0) return;
    reserve(source.size(), target.size());
    // A source one pixel wide has no right neighbour, so the column is blended with itself.
    const int nextColumn = sw > 1 ? 1 : 0;
    for (int sy = 0; sy < sh; ++sy) {
        const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(sy));
        QRgb* out = &widened_[static_cast<size_t>(sy) * tw];
        for (int tx = 0; tx < tw; ++tx) {
            const Tap c = columns_[tx];
            out[tx] = interpolate256(in[c.index], in[c.index + nextColumn], static_cast<unsigned>(c.weight));
        }
    }
    auto widened = [this, tw](int row) { return &widened_[static_cast<size_t>(row) * tw]; };
    // Target row y samples the source at (y + 0.5) / 8 − 0.5: the first four rows and any rows past
    // the last source row repeat the edge; rows 8k + 4 … 8k + 11 lie between source rows k and k + 1.
    constexpr int kHalf = kFactor / 2;
    for (int y = 0; y < std::min(kHalf, th); ++y) {
        std::copy(widened(0), widened(0) + tw, reinterpret_cast<QRgb*>(target.scanLine(y)));
    }
    int y = kHalf;
    // A source of 3 rows and a target of 20 gives rows 4 to 11 from the first pair and 12 to 19
    // from the second. A taller target gets the last widened row repeated by the loop below.
    for (int k = 0; k + 1 < sh && y < th; ++k, y += kFactor) blendPair(widened(k), widened(k + 1), target, y);
    for (; y < th; ++y) std::copy(widened(sh - 1), widened(sh - 1) + tw, reinterpret_cast<QRgb*>(target.scanLine(y)));
}

}  // namespace orvel::shell
