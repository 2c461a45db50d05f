#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "core/providers/Providers.h"

namespace orvel::media {

// All bytes of the file at `path`; none when it is missing, unreadable, not a regular file or longer
// than `limit` (checked before reading).
std::optional<QByteArray> readFileUpTo(const QString& path, qint64 limit);

using FileReader = std::function<std::optional<QByteArray>(const QString& path, qint64 limit)>;
extern const Provider<FileReader> fileReaderProvider;

}  // namespace orvel::media
