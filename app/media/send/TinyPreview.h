#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace orvel::media {

// A PNG whose longer side is 24 px, as standard base64 of at most 4096 characters; none when the
// bytes are no image or the preview would be longer.
std::optional<QString> makeTinyPreview(const QByteArray& bytes);

}  // namespace orvel::media
