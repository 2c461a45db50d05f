/*
 * Turns the raw bytes of a file into text for a preview, and delimited text into rows.
 * `decodePreviewText` limits the size, tries strict UTF-8 and falls back to a single-byte Cyrillic
 * table, so it returns text for any input. `parseDelimitedText` guesses the separator from the
 * first line and then walks the characters once, tracking whether it is inside quotes.
 */
#include "media/viewer/FilePreview.h"

#include <QStringDecoder>

namespace orvel::media {

namespace {

// Bytes at the end that start a UTF-8 sequence the cut left incomplete.
qsizetype incompleteTail(const QByteArray& bytes) {
    const qsizetype n = bytes.size();
    // A UTF-8 sequence has at most 4 bytes, so an incomplete one leaves at most 3. For a tail of
    // E2 82, 82 is a continuation and E2 needs 3 bytes but has 2, so 2 is returned; D0 96 is
    // complete and gives 0.
    for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
        const auto c = static_cast<uchar>(bytes[n - back]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        int need = 0;
        if ((c & 0xE0) == 0xC0)
            need = 2;
        else if ((c & 0xF0) == 0xE0)
            need = 3;
        else if ((c & 0xF8) == 0xF0)
            need = 4;
        return need > back ? back : 0;
    }
    return 0;
}

std::optional<QString> strictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    // A replacement character that the bytes did not spell out means a malformed sequence.
    if (text.contains(QChar(0xFFFD)) && !bytes.contains("\xEF\xBF\xBD")) return std::nullopt;
    return text;
}

QString singleByteCyrillic(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<uchar>(ch);
        // ASCII stays as it is, and the letters Ё and ё lie apart from the rest. From 0xC0 up the
        // alphabet is contiguous: 0xC0 is 192, plus 848 is 1040, U+0410 (А), and 0xFF gives U+044F
        // (я). Other bytes become replacement characters.
        if (b < 0x80)
            text.append(QChar(b));
        else if (b == 0xA8)
            text.append(QChar(0x0401));
        else if (b == 0xB8)
            text.append(QChar(0x0451));
        else if (b < 0xC0)
            text.append(QChar(0xFFFD));
        else
            text.append(QChar(b + 848));
    }
    return text;
}

}  // namespace

QString decodePreviewText(const QByteArray& bytes) {
    QByteArray head = bytes.size() > kPreviewMaxBytes ? bytes.left(kPreviewMaxBytes) : bytes;
    // Only text cut here is trimmed. Otherwise a character split by the cut would fail the strict
    // check and send the whole preview to the Cyrillic table.
    if (bytes.size() > kPreviewMaxBytes) head.chop(incompleteTail(head));
    if (std::optional<QString> text = strictUtf8(head)) {
        const qsizetype bom = text->indexOf(QChar(0xFEFF));
        if (bom >= 0) text->remove(bom, 1);
        return *text;
    }
    return singleByteCyrillic(head);
}

std::vector<QStringList> parseDelimitedText(const QString& text) {
    const QString firstLine =
        text.left(text.indexOf(QLatin1Char('\n')) < 0 ? text.size() : text.indexOf(QLatin1Char('\n')));
    // A tab in the first line wins; a comma needs to outnumber semicolons, so a tie or a line with
    // neither gives the semicolon.
    QChar separator = QLatin1Char(';');
    if (firstLine.contains(QLatin1Char('\t')))
        separator = QLatin1Char('\t');
    else if (firstLine.count(QLatin1Char(',')) > firstLine.count(QLatin1Char(';')))
        separator = QLatin1Char(',');

    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n && rows.size() < static_cast<size_t>(kPreviewMaxRows); ++i) {
        const QChar c = text[i];
        // Inside quotes separators and line breaks are plain text, so one field may span several
        // lines.
        if (quoted) {
            if (c != QLatin1Char('"')) {
                field.append(c);
            } else if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                // A doubled quote stands for one: `"a""b"` yields a"b.
                field.append(c);
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == separator) {
            row.append(field);
            field.clear();
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // CR LF ends one row, not two.
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
            row.append(field);
            field.clear();
            rows.push_back(row);
            row.clear();
        } else {
            field.append(c);
        }
    }
    // Adds a last line that has no line break; after a final break both are empty and no extra row
    // appears.
    if (rows.size() < static_cast<size_t>(kPreviewMaxRows) && (!field.isEmpty() || !row.isEmpty())) {
        row.append(field);
        rows.push_back(row);
    }
    return rows;
}

}  // namespace orvel::media
