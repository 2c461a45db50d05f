#include "media/send/FileReader.h"

#include <QFile>
#include <QFileInfo>

namespace orvel::media {

std::optional<QByteArray> readFileUpTo(const QString& path, qint64 limit) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    if (file.size() > limit) return std::nullopt;
    // Read one byte past the limit: a file that grew since its size was taken is still refused.
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit) return std::nullopt;
    return bytes;
}

const Provider<FileReader> fileReaderProvider(QStringLiteral("fileReaderProvider"),
                                              [](Ref&) -> FileReader { return readFileUpTo; });

}  // namespace orvel::media
