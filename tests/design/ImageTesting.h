#pragma once

#include <QImage>
#include <QPainter>
#include <QString>
#include <functional>

namespace orvel::test {

inline QImage blankImage(QSize size, const QColor& fill = Qt::transparent) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

// Paints into a fresh transparent image of the given size.
inline QImage paintImage(QSize size, const std::function<void(QPainter&)>& paint,
                         const QColor& fill = Qt::transparent) {
    QImage image = blankImage(size, fill);
    QPainter p(&image);
    paint(p);
    p.end();
    return image;
}

// Pixels whose channels differ by more than `tolerance`.
int differingPixels(const QImage& a, const QImage& b, int tolerance = 0);

// Pixels with alpha above `minAlpha`.
int paintedPixels(const QImage& image, int minAlpha = 0);

// 8-connected groups of pixels with alpha above `minAlpha`.
int connectedShapes(const QImage& image, int minAlpha = 96);

// Compares with tests/design/golden/<name>.png leniently (small per-pixel differences from font or
// rasteriser versions pass). With ORVEL_UPDATE_GOLDEN=1 the golden file is written instead. On
// failure `why` says what differed and where the actual image was saved.
bool matchesGolden(const QString& name, const QImage& actual, QString* why);

}  // namespace orvel::test
