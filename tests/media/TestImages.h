#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace orvel::test {

// A PNG of the given size: one colour, or a pattern that compresses badly.
inline QByteArray pngOf(int width, int height, bool noisy = false) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    if (noisy)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgb((x * 37 + y * 91) % 256, (x * y) % 256, (x ^ y) % 256));
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

}  // namespace orvel::test
