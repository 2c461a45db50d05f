#include "design/painters/BoundedImage.h"

#include <QBuffer>
#include <QImageReader>
#include <cmath>

namespace orvel::design {

QImage decodeBoundedImage(const QByteArray& bytes, qint64 maxPixels) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return {};
    const qint64 pixels = qint64(size.width()) * qint64(size.height());
    if (pixels > (qint64(1) << 31)) return {};
    const bool scalesWhileDecoding = reader.format() == "jpeg" || reader.format() == "jpg";
    if (!scalesWhileDecoding && pixels > kMaxUnscalablePixels) return {};
    if (pixels > maxPixels) {
        const double factor = std::sqrt(double(maxPixels) / double(pixels));
        reader.setScaledSize(QSize(std::max(1, int(size.width() * factor)), std::max(1, int(size.height() * factor))));
    }
    QImage image;
    if (!reader.read(&image)) return {};
    return image;
}

}  // namespace orvel::design
