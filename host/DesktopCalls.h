#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

#include "orvel/engine/EncodableValue.h"

class QImage;

namespace orvel::host {

// Longest path list the host sends to the application.
inline constexpr int kMaxPaths = 20;
// Size limits of a bitmap block (its 40-byte header and pixels) that the host hands over.
inline constexpr qint64 kMinBitmapBlock = 41;
inline constexpr qint64 kMaxBitmapBlock = 67108863;

// The text under `key` when `arguments` is a map and the value is a text, else empty.
QString readStringArg(const engine::EncodableValue& arguments, const char* key);
// True only when `arguments` is a map and the value under `key` is the boolean true.
bool readBoolArg(const engine::EncodableValue& arguments, const char* key);

// The local file paths among `urls`, in order, at most the first kMaxPaths of them.
QStringList localFilePaths(const QList<QUrl>& urls);

// A Windows BMP file of the picture: a 14-byte file header, a 40-byte info header and 32-bit
// bottom-up rows in blue, green, red, alpha order (pixels from byte 54). None for a null picture
// or one whose bitmap block lies outside kMinBitmapBlock..kMaxBitmapBlock.
std::optional<QByteArray> bmpFileFromImage(const QImage& image);

// The first `limit` code points of `text`; a surrogate pair is never split.
QString cutToCodePoints(const QString& text, int limit);

// The key of a hotkey registration: ' ' for "space", the letter for one of "a" to "z"; none otherwise.
std::optional<char> hotkeyKey(const QString& name);

// Whether `target` is a link the host hands to the desktop as it is (web, mail and phone links);
// any other target must name an existing file or folder.
bool isLinkTarget(const QString& target);

}  // namespace orvel::host
