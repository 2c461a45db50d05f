/*
 * Stateless helpers that turn loosely typed call arguments and desktop data into checked values.
 * Input that does not fit yields an empty string, false, nullopt or a shorter list instead of an
 * error. The largest one builds a BMP file in memory.
 */
#include "DesktopCalls.h"

#include <QImage>
#include <QtEndian>

namespace orvel::host {

namespace {

constexpr qint64 kFileHeaderSize = 14;
constexpr qint64 kInfoHeaderSize = 40;
constexpr qint64 kBytesPerPixel = 4;

// Checks for a map first, so callers have just one null case to handle for absent arguments.
const engine::EncodableValue* mapValue(const engine::EncodableValue& arguments, const char* key) {
    return arguments.asMap() ? arguments.find(key) : nullptr;
}

// Advances the caller's pointer. The explicit template argument sets the field width, so it must
// match the header layout.
template <class T>
void put(char*& at, T value) {
    qToLittleEndian(value, at);
    at += sizeof(T);
}

}  // namespace

QString readStringArg(const engine::EncodableValue& arguments, const char* key) {
    const engine::EncodableValue* value = mapValue(arguments, key);
    return value ? value->asString().value_or(QString()) : QString();
}

bool readBoolArg(const engine::EncodableValue& arguments, const char* key) {
    const engine::EncodableValue* value = mapValue(arguments, key);
    // A missing key or a value of another type counts as false.
    return value && value->asBool() == true;
}

QStringList localFilePaths(const QList<QUrl>& urls) {
    QStringList paths;
    for (const QUrl& url : urls) {
        // The limit applies to accepted paths; skipped URLs do not use it up.
        if (paths.size() == kMaxPaths) break;
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (!path.isEmpty()) paths << path;
    }
    return paths;
}

std::optional<QByteArray> bmpFileFromImage(const QImage& image) {
    if (image.isNull()) return std::nullopt;
    const qint64 width = image.width();
    const qint64 height = image.height();
    const qint64 pixelBytes = width * height * kBytesPerPixel;
    const qint64 block = kInfoHeaderSize + pixelBytes;
    // Tested before the conversion and the allocation, so an oversized image costs neither.
    if (block < kMinBitmapBlock || block > kMaxBitmapBlock) return std::nullopt;

    // Gives four bytes per pixel with alpha not premultiplied, which the QRgb reads below rely on.
    // Rows are thus multiples of four bytes and need no padding.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    if (pixels.isNull()) return std::nullopt;
    QByteArray file(kFileHeaderSize + block, Qt::Uninitialized);
    char* at = file.data();
    // File header.
    *at++ = 'B';
    *at++ = 'M';
    // For a 2 by 2 image this is 14 + 40 + 16 = 70, and the pixel offset below is 54.
    put<quint32>(at, quint32(file.size()));
    put<quint16>(at, 0);
    put<quint16>(at, 0);
    put<quint32>(at, quint32(kFileHeaderSize + kInfoHeaderSize));
    // Info header: a positive height means the rows run bottom-up; no compression, no colour table.
    put<quint32>(at, quint32(kInfoHeaderSize));
    put<qint32>(at, qint32(width));
    put<qint32>(at, qint32(height));
    put<quint16>(at, 1);
    put<quint16>(at, quint16(kBytesPerPixel * 8));
    put<quint32>(at, 0);
    put<quint32>(at, quint32(pixelBytes));
    put<qint32>(at, qint32(qMax(0, pixels.dotsPerMeterX())));
    put<qint32>(at, qint32(qMax(0, pixels.dotsPerMeterY())));
    put<quint32>(at, 0);
    put<quint32>(at, 0);
    // Starts with the last row to match the positive height.
    for (qint64 y = height - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(int(y)));
        for (qint64 x = 0; x < width; ++x) {
            *at++ = char(qBlue(row[x]));
            *at++ = char(qGreen(row[x]));
            *at++ = char(qRed(row[x]));
            *at++ = char(qAlpha(row[x]));
        }
    }
    return file;
}

QString cutToCodePoints(const QString& text, int limit) {
    qsizetype at = 0;
    for (int points = 0; points < limit && at < text.size(); ++points)
        at += (text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) ? 2 : 1;
    return text.left(at);
}

std::optional<char> hotkeyKey(const QString& name) {
    if (name == QLatin1String("space")) return ' ';
    // Upper-case letters are not accepted.
    if (name.size() == 1 && name.at(0) >= QLatin1Char('a') && name.at(0) <= QLatin1Char('z'))
        return char(name.at(0).unicode());
    return std::nullopt;
}

bool isLinkTarget(const QString& target) {
    // The comparison is case-sensitive and looks at the prefix only.
    for (const char* prefix : {"https://", "http://", "mailto:", "tel:"})
        if (target.startsWith(QLatin1String(prefix))) return true;
    return false;
}

}  // namespace orvel::host
