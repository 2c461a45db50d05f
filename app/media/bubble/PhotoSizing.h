#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <optional>

namespace orvel::media {

inline constexpr double kPhotoBubbleSide = 260;

// Width over height from a PNG header, clamped to 0.4..2.5; 4/3 for anything else.
double photoAspectRatio(const QByteArray& bytes);
// The bubble of a photo from its base64 preview, the longer side 260 px; none without a readable one.
std::optional<QSizeF> photoBubbleSize(const std::optional<QString>& preview);
// Standard base64 strictly; none when it is not.
std::optional<QByteArray> decodePreview(const QString& preview);

}  // namespace orvel::media
