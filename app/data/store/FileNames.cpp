/*
 * Cleans file names and derives the extension, kind and MIME type from them, and makes random file
 * ids. sanitizeFileName works in a fixed order: path, single characters, empty result, reserved
 * names, length. Kind and MIME type both rest on fileExtensionOf and judge by the name alone,
 * never by the content.
 */
#include "data/store/FileNames.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <array>

#include "core/text/AppStrings.h"

namespace orvel::data {
namespace {

constexpr qsizetype kMaxNameCodePoints = 120;

// Path separators are missing here because sanitizeFileName has already split on them.
bool isReplaced(char32_t c) {
    return c <= 0x1f || c == 0x7f || c == U'<' || c == U'>' || c == U':' || c == U'"' || c == U'|' || c == U'?' ||
           c == U'*';
}

// Marks and overrides that can make a name read differently from what it is ("exe.txt" shown as "txt.exe").
bool isDirectionControl(char32_t c) {
    return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

// Only the part before the first dot counts, in any letter case: "con.tar.gz" is reserved,
// "console.txt" is not.
bool isReservedDeviceName(const QString& name) {
    static const QRegularExpression reserved(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QString stem = name.section(QLatin1Char('.'), 0, 0).trimmed();
    return reserved.match(stem).hasMatch();
}

}  // namespace

QString sanitizeFileName(const QString& name) {
    static const QRegularExpression separators(QStringLiteral(R"([\\/])"));
    // Both separators count on every platform: "C:\docs\a.txt" gives "a.txt". A name ending in a
    // separator gives an empty part, which becomes the placeholder below.
    const QString last = name.split(separators).constLast();
    QString cleaned;
    cleaned.reserve(last.size());
    // Walking code points, not UTF-16 units, keeps surrogate pairs such as emoji whole.
    for (const char32_t c : last.toUcs4()) {
        // These are invisible, so they vanish without the "_" that marks other replaced
        // characters.
        if (isDirectionControl(c)) continue;
        if (isReplaced(c)) {
            cleaned.append(QLatin1Char('_'));
            continue;
        }
        cleaned.append(QString::fromUcs4(&c, 1));
    }
    cleaned = cleaned.trimmed();
    // "." and ".." name directories and cannot serve as file names.
    if (cleaned.isEmpty() || cleaned == u"." || cleaned == u"..")
        return AppStrings::current().language() == TextLanguage::En ? QStringLiteral("file") : QStringLiteral("файл");
    if (isReservedDeviceName(cleaned)) cleaned.prepend(QLatin1Char('_'));
    const QList<uint> points = cleaned.toUcs4();
    // The cut takes the front so that the extension survives: a name of 130 code points loses its
    // first 10. It is trimmed again because the cut may leave a space in front.
    if (points.size() > kMaxNameCodePoints) {
        const QList<uint> tail = points.mid(points.size() - kMaxNameCodePoints);
        cleaned = QString::fromUcs4(reinterpret_cast<const char32_t*>(tail.constData()), tail.size()).trimmed();
    }
    return cleaned;
}

QString fileExtensionOf(const QString& name) {
    // Only the last dot counts: "a.tar.gz" gives "gz", ".profile" gives "profile" and "a." gives
    // an empty text.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// New entries must be lower case, since the extension arrives lower-cased and the comparison is
// exact.
QString fileKindOf(const QString& name) {
    static const QStringList photos{"jpg", "jpeg", "png", "webp", "gif", "heic"};
    static const QStringList videos{"mp4", "mov", "webm", "mkv"};
    const QString extension = fileExtensionOf(name);
    if (photos.contains(extension)) return QStringLiteral("photo");
    if (videos.contains(extension)) return QStringLiteral("video");
    return QStringLiteral("file");
}

QString mimeTypeOf(const QString& name) {
    struct Entry {
        const char* extension;
        const char* mime;
    };
    static constexpr std::array<Entry, 13> table{{
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"png", "image/png"},
        {"webp", "image/webp"},
        {"gif", "image/gif"},
        {"heic", "image/heic"},
        {"pdf", "application/pdf"},
        {"txt", "text/plain"},
        {"mp4", "video/mp4"},
        {"mov", "video/quicktime"},
        {"webm", "video/webm"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    }};
    const QString extension = fileExtensionOf(name);
    for (const Entry& e : table)
        if (extension == QLatin1String(e.extension)) return QString::fromLatin1(e.mime);
    return QStringLiteral("application/octet-stream");
}

QString randomFileId() {
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QString hex;
    // Padding each word to 8 digits (0x2a becomes "0000002a") guarantees 32 digits in all; the
    // fixed cuts below depend on it.
    for (const quint32 w : words) hex += QStringLiteral("%1").arg(w, 8, 16, QLatin1Char('0'));
    // The 36 characters, hex digits and hyphens, also fit the id form that attachmentFromJson
    // requires.
    return hex.left(8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4) + u'-' + hex.mid(20);
}

}  // namespace orvel::data
