/*
 * Shrinks an image to a thumbnail small enough to travel as text inside a message's attachment.
 * Any step that fails gives no preview instead of an error.
 */
#include "media/send/TinyPreview.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace orvel::media {

std::optional<QString> makeTinyPreview(const QByteArray& bytes) {
    QBuffer source;
    source.setData(bytes);
    QImageReader reader(&source);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() < 1 || size.height() < 1) return std::nullopt;
    // 1200×800 gives a scale of 0.02 and a preview of 24×16. For 4800×50 the height rounds to 0
    // and is raised to 1. Images under 24 px are enlarged.
    const double scale = 24.0 / std::max(size.width(), size.height());
    const int width = std::clamp(int(std::lround(size.width() * scale)), 1, 24);
    const int height = std::clamp(int(std::lround(size.height() * scale)), 1, 24);
    // Decoders that cannot scale while reading decode in full and are scaled afterwards.
    reader.setScaledSize(QSize(width, height));
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    if (image.size() != QSize(width, height))
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer out(&png);
    if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "PNG")) return std::nullopt;
    const QByteArray base64 = png.toBase64();
    // Base64 spends 4 characters on 3 bytes, so the limit allows a PNG of 3072 bytes.
    if (base64.size() > 4096) return std::nullopt;
    return QString::fromLatin1(base64);
}

}  // namespace orvel::media
