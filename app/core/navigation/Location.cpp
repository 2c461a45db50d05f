/*
 * Splits a location by plain searches and decodes only on request: queryValue reads queryItems,
 * which passes each key and value through percentDecode. Decoding and encoding both work on UTF-8
 * bytes, so one character may span several escapes.
 */
#include "core/navigation/Location.h"

#include <QStringDecoder>

namespace orvel {

namespace {

int hexValue(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isUnreservedComponentChar(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '-':
        case '_':
        case '.':
        case '!':
        case '~':
        case '*':
        case '\'':
        case '(':
        case ')':
            return true;
        default:
            return false;
    }
}

}  // namespace

Location parseLocation(const QString& text) {
    Location out;
    QString rest = text;
    // The fragment is cut off first, so a "?" behind the "#" stays in it: "/a#b?c" has the path
    // "/a", the fragment "b?c" and no query.
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        out.fragment = rest.mid(hash + 1);
        rest.truncate(hash);
    }
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    if (question >= 0) {
        out.query = rest.mid(question + 1);
        rest.truncate(question);
    }
    out.path = rest.isEmpty() ? QStringLiteral("/") : rest;
    return out;
}

QStringList Location::segments() const {
    if (path == QLatin1String("/")) return {};
    // Splitting before decoding keeps an escaped slash inside its segment: "/chat/a%2Fb" gives
    // "chat" and "a%2Fb". A trailing slash leaves an empty last segment.
    QStringList parts = path.split(QLatin1Char('/'));
    if (!parts.isEmpty() && parts.first().isEmpty()) parts.removeFirst();
    return parts;
}

QList<QPair<QString, QString>> Location::queryItems() const {
    QList<QPair<QString, QString>> items;
    if (query.isEmpty()) return items;
    for (const QString& piece : query.split(QLatin1Char('&'))) {
        if (piece.isEmpty()) continue;
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        const auto key = percentDecode(eq < 0 ? piece : piece.left(eq), true);
        // Only the first "=" separates, so "a=b=c" has the value "b=c"; a piece without "=" gets
        // an empty value.
        const auto value = percentDecode(eq < 0 ? QString() : piece.mid(eq + 1), true);
        if (!key || !value) continue;
        items.append({*key, *value});
    }
    return items;
}

std::optional<QString> Location::queryValue(const QString& key) const {
    std::optional<QString> found;
    // No early exit, because a later duplicate must replace an earlier one.
    for (const auto& [k, v] : queryItems())
        if (k == key) found = v;
    return found;
}

std::optional<QString> percentDecode(const QString& text, bool plusAsSpace) {
    QByteArray bytes;
    bytes.reserve(text.size());
    // Start of the plain characters not yet copied. They are converted as one run, which keeps
    // surrogate pairs together.
    qsizetype runStart = 0;
    auto flushRun = [&](qsizetype end) {
        if (end > runStart) bytes.append(QStringView(text).mid(runStart, end - runStart).toUtf8());
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('%')) {
            flushRun(i);
            // Both digits must exist: "%4" fails here, while "%41" passes and adds the byte 4 * 16
            // + 1 = 65, "A".
            if (i + 2 >= text.size()) return std::nullopt;
            const int hi = hexValue(text.at(i + 1).unicode());
            const int lo = hexValue(text.at(i + 2).unicode());
            if (hi < 0 || lo < 0) return std::nullopt;
            bytes.append(char(hi * 16 + lo));
            i += 2;
            runStart = i + 1;
        } else if (plusAsSpace && c == QLatin1Char('+')) {
            flushRun(i);
            bytes.append(' ');
            runStart = i + 1;
        }
    }
    flushRun(text.size());
    // Decoded only once all bytes are gathered, since "%D0%9F" is a single letter. Stateless makes
    // a sequence cut off at the end an error, and ConvertInitialBom keeps a leading byte order
    // mark as text.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return decoded;
}

QString encodeUriComponent(const QString& text) {
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    const QByteArray utf8 = text.toUtf8();
    out.reserve(utf8.size());
    for (const char byte : utf8) {
        if (isUnreservedComponentChar(byte)) {
            out.append(QLatin1Char(byte));
        } else {
            // Unsigned, so that bytes above 0x7F give table indexes from 0 to 15: 0xD0 becomes 13
            // and 0, written "%D0".
            const auto u = static_cast<unsigned char>(byte);
            out.append(QLatin1Char('%'));
            out.append(QLatin1Char(hex[u >> 4]));
            out.append(QLatin1Char(hex[u & 0xF]));
        }
    }
    return out;
}

}  // namespace orvel
