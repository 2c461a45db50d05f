#include "design/painters/ImageScale.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvel::design {

namespace {

// Where one output column or row samples the source: the two neighbours and the weight of the
// second in 1/256.
struct Tap {
    int first;
    int second;
    quint32 weight;
};

std::vector<Tap> taps(int from, int to) {
    std::vector<Tap> list(size_t(std::max(to, 0)));
    const double step = double(from) / double(to);
    for (int i = 0; i < to; ++i) {
        const double at = std::clamp((i + 0.5) * step - 0.5, 0.0, double(from - 1));
        const int first = std::min(int(at), from - 1);
        list[size_t(i)] = {first, std::min(first + 1, from - 1), quint32(std::lround((at - first) * 256))};
    }
    return list;
}

// a + (b - a) * w / 256 on the four bytes of a pixel, two channels at a time.
inline quint32 mix(quint32 a, quint32 b, quint32 w) {
    const quint32 v = 256 - w;
    const quint32 rb = (((a & 0x00FF00FF) * v + (b & 0x00FF00FF) * w) >> 8) & 0x00FF00FF;
    const quint32 ag = ((((a >> 8) & 0x00FF00FF) * v + ((b >> 8) & 0x00FF00FF) * w)) & 0xFF00FF00;
    return rb | ag;
}

// One output row: `upper` and `lower` mixed by `w`, made opaque.
void mixRows(const quint32* upper, const quint32* lower, quint32 w, quint32* out, int width) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i keep = _mm_set1_epi16(short(256 - w));
    const __m128i take = _mm_set1_epi16(short(w));
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000));
    for (; x + 4 <= width; x += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + x));
        // Each channel as 16 bits: a x (256 - w) + b x w stays below 65536.
        const __m128i low = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), keep),
                                                         _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), take)),
                                           8);
        const __m128i high = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), keep),
                                                          _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), take)),
                                            8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(_mm_packus_epi16(low, high), opaque));
    }
#endif
    for (; x < width; ++x) out[x] = mix(upper[x], lower[x], w) | 0xFF000000;
}

}  // namespace

namespace {

void stretchInto(const QImage& source, QSize size, QRect region, QImage& target) {
    const QImage from = source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    const std::vector<Tap> columns = taps(from.width(), size.width());
    const std::vector<Tap> rows = taps(from.height(), size.height());
    const int left = region.x();
    const int columnsWide = region.width();
    // The source rows stretched across, two at a time; each serves the output rows between them.
    std::vector<quint32> upper(static_cast<size_t>(columnsWide)), lower(static_cast<size_t>(columnsWide));
    int upperRow = -1, lowerRow = -1;
    const auto stretchRow = [&](int y, std::vector<quint32>& out) {
        const auto* line = reinterpret_cast<const quint32*>(from.constScanLine(y));
        for (int x = 0; x < columnsWide; ++x) {
            const Tap& column = columns[size_t(left + x)];
            out[size_t(x)] = mix(line[column.first], line[column.second], column.weight);
        }
    };
    for (int y = 0; y < region.height(); ++y) {
        const Tap& row = rows[size_t(region.y() + y)];
        if (row.first != upperRow) {
            if (row.first == lowerRow) {
                std::swap(upper, lower);
                std::swap(upperRow, lowerRow);
            } else {
                stretchRow(row.first, upper);
                upperRow = row.first;
            }
        }
        if (row.second != lowerRow) {
            if (row.second == upperRow)
                lower = upper;
            else
                stretchRow(row.second, lower);
            lowerRow = row.second;
        }
        mixRows(upper.data(), lower.data(), row.weight, reinterpret_cast<quint32*>(target.scanLine(y)), columnsWide);
    }
}

}  // namespace

void stretchOpaque(const QImage& source, QSize size, QImage& target) {
    if (source.isNull() || size.isEmpty()) {
        target = QImage();
        return;
    }
    // A buffer still shared (with the texture of the frame before) is replaced rather than copied.
    if (target.size() != size || target.format() != QImage::Format_RGB32 || !target.isDetached())
        target = QImage(size, QImage::Format_RGB32);
    stretchInto(source, size, QRect(QPoint(0, 0), size), target);
}

void stretchOpaqueRegion(const QImage& source, QSize size, QRect region, QImage& target) {
    region &= QRect(QPoint(0, 0), size);
    if (source.isNull() || region.isEmpty()) return;
    if (target.width() < region.width() || target.height() < region.height() || target.depth() != 32) return;
    stretchInto(source, size, region, target);
}

}  // namespace orvel::design
