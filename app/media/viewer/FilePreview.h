#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace orvel::media {

inline constexpr qint64 kPreviewMaxBytes = 1024 * 1024;
inline constexpr int kPreviewMaxRows = 500;

// The text of a file's first 1 MiB: strict UTF-8 without a byte-order mark, or, when that fails,
// single-byte Cyrillic (Windows-1251 letters, U+FFFD for its other upper bytes). A UTF-8 sequence
// cut by the 1 MiB limit is dropped before decoding.
QString decodePreviewText(const QByteArray& bytes);

// Rows of comma, semicolon or tab separated text (the first line chooses), quotes honoured; at most
// 500 rows.
std::vector<QStringList> parseDelimitedText(const QString& text);

}  // namespace orvel::media
