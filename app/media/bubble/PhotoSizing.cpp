/*
 * Turns a base64 preview into a bubble size by decoding the text and reading width and height
 * straight from the PNG header, without decoding any pixels.
 */
#include "media/bubble/PhotoSizing.h"

#include <QtEndian>
#include <algorithm>

namespace orvel::media {

double photoAspectRatio(const QByteArray& bytes) {
    constexpr double fallback = 4.0 / 3.0;
    // Bytes 16 to 23 are read below, so at least 24 must be there.
    if (bytes.size() < 24 || bytes.mid(1, 3) != "PNG") return fallback;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const quint32 width = qFromBigEndian<quint32>(data + 16);
    const quint32 height = qFromBigEndian<quint32>(data + 20);
    if (width == 0 || height == 0) return fallback;
    // A 1000 × 200 picture gives 5, held to 2.5, and so a bubble of 260 × 104.
    return std::clamp(static_cast<double>(width) / static_cast<double>(height), 0.4, 2.5);
}

std::optional<QByteArray> decodePreview(const QString& preview) {
    const QByteArray::FromBase64Result result =
        QByteArray::fromBase64Encoding(preview.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return std::nullopt;
    return *result;
}

std::optional<QSizeF> photoBubbleSize(const std::optional<QString>& preview) {
    if (!preview) return std::nullopt;
    const std::optional<QByteArray> bytes = decodePreview(*preview);
    if (!bytes) return std::nullopt;
    const double a = photoAspectRatio(*bytes);
    if (a >= 1) return QSizeF(kPhotoBubbleSide, kPhotoBubbleSide / a);
    // Portrait: a ratio of 0.5 gives 130 × 260.
    return QSizeF(kPhotoBubbleSide * a, kPhotoBubbleSide);
}

}  // namespace orvel::media
