/*
 * Measures images for the painting tests and compares them with stored pictures. The pixel
 * measures first convert to ARGB32, so colours and alpha are compared unpremultiplied whatever
 * format the caller painted in. The golden comparison builds on the pixel difference and adds a
 * size check, an allowance and a saved copy of the actual image when it fails.
 */
#include "ImageTesting.h"
#include "support/BuildPaths.h"

#include <QDir>
#include <vector>

namespace orvel::test {

int differingPixels(const QImage& a0, const QImage& b0, int tolerance) {
    // Images of different sizes give one more than the first image's pixel count, a value no real
    // comparison reaches: 101 for a 10x10 image.
    if (a0.size() != b0.size()) return a0.width() * a0.height() + 1;
    const QImage a = a0.convertToFormat(QImage::Format_ARGB32);
    const QImage b = b0.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = ra[x], q = rb[x];
            // The limit itself still passes, and a pixel counts once however many of its channels
            // are off.
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance || std::abs(qAlpha(p) - qAlpha(q)) > tolerance)
                ++count;
        }
    }
    return count;
}

int paintedPixels(const QImage& image0, int minAlpha) {
    const QImage image = image0.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > minAlpha) ++count;
    return count;
}

// Each unseen pixel above the limit starts a new shape, and a flood fill then marks everything
// connected to it. The explicit stack keeps large shapes from causing deep recursion.
int connectedShapes(const QImage& image0, int minAlpha) {
    const QImage image = image0.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    // The product is taken in size_t so that a large image cannot overflow int.
    std::vector<char> seen(size_t(w) * size_t(h), 0);
    auto on = [&](int x, int y) { return qAlpha(image.pixel(x, y)) > minAlpha; };
    int shapes = 0;
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (seen[size_t(y) * w + x] || !on(x, y)) continue;
            ++shapes;
            stack.push_back({x, y});
            // Pixels are marked when pushed, not when popped, so none enters the stack twice. The
            // centre of the 3x3 neighbourhood is skipped for the same reason.
            seen[size_t(y) * w + x] = 1;
            while (!stack.empty()) {
                auto [cx, cy] = stack.back();
                stack.pop_back();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = cx + dx, ny = cy + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        char& s = seen[size_t(ny) * w + nx];
                        if (s || !on(nx, ny)) continue;
                        s = 1;
                        stack.push_back({nx, ny});
                    }
            }
        }
    }
    return shapes;
}

bool matchesGolden(const QString& name, const QImage& actual, QString* why) {
    const QString dir = orvel::test::besideTestProgram(ORVEL_DESIGN_GOLDEN_DIR);
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    // Update mode compares nothing: the result only tells whether the file was written.
    if (qEnvironmentVariable("ORVEL_UPDATE_GOLDEN") == QLatin1String("1")) {
        QDir().mkpath(dir);
        return actual.save(path);
    }
    const QImage golden(path);
    const QString saved = QDir::temp().filePath(name + QStringLiteral("-actual.png"));
    if (golden.isNull()) {
        actual.save(saved);
        if (why) *why = QStringLiteral("no golden image at %1 (actual saved to %2)").arg(path, saved);
        return false;
    }
    // Lenient: at most 1 % of the pixels may differ by more than 24 levels in a channel.
    const int off = differingPixels(golden, actual, 24);
    // Integer division rounds down: 390x420 is 163800 pixels, which allows 1638.
    const int allowed = actual.width() * actual.height() / 100;
    // The sizes must be checked as well: a 10x10 golden against a 200x200 image gives 101, which
    // is under the 400 allowed.
    if (golden.size() == actual.size() && off <= allowed) return true;
    actual.save(saved);
    if (why)
        *why = QStringLiteral("%1 pixels differ (allowed %2) from %3; actual saved to %4")
                   .arg(off)
                   .arg(allowed)
                   .arg(path, saved);
    return false;
}

}  // namespace orvel::test
