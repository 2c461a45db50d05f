/*
 * Finds e-mail addresses, links, phone numbers, street addresses and dates in a message text and
 * gives them back in text order. One regular expression per kind runs over a copy of the text that
 * PCRE accepts, and a builder turns each match into an entity with its link or date, or refuses
 * it. A shared Collector keeps a candidate only where it overlaps nothing kept before, so the
 * order of the passes is the order of priority. That copy has the length of the original, which
 * lets match offsets cut the entity's text out of the original.
 */
#include "chats/entities/TextEntityDetector.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>

#include "chats/ChatsLog.h"
#include "core/async/Clock.h"

#ifndef ORVEL_MAP_HOST
#define ORVEL_MAP_HOST "yandex.ru"
#endif

namespace orvel::chats {

namespace {

// The white space of ECMAScript patterns (white space and line terminators). PCRE's \s without
// Unicode properties knows only ASCII, and Unicode properties would widen \w and \d as well.
constexpr char16_t kSpaceSet[] =
    u"\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}";

// Must list the same characters as kSpaceSet; the range 0x09 to 0x0D stands for its tab, line
// feed, 0x0B, form feed and carriage return.
bool isSpace(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0xA0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200A) ||
           u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F || u == 0x3000 || u == 0xFEFF;
}

// The pattern with every \s widened to kSpaceSet, inside a class and outside.
QString widenSpaces(QStringView pattern) {
    // The set is spelled as pattern escapes without brackets, so it can be dropped into a class
    // that is already open.
    const QString set = QString::fromUtf16(kSpaceSet);
    QString out;
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // An escape is copied as a pair, so an escaped bracket never reaches the class tracking
        // below. A lone backslash at the very end falls through and is copied as it stands.
        if (c == u'\\' && i + 1 < pattern.size()) {
            // Inside a class the bare set is enough: "[^\s<>]" stays one class. Outside, the set
            // needs brackets of its own. Only the lower-case escape is widened; "\S" would keep
            // PCRE's own meaning.
            if (pattern[i + 1] == u's')
                out += inClass ? set : u'[' + set + u']';
            else
                out += pattern.mid(i, 2);
            ++i;
            continue;
        }
        // Inside a class a further "[" is an ordinary character, hence the test. The first
        // unescaped "]" ends the class, so a pattern has to write a literal one as "\]".
        if (c == u'[' && !inClass)
            inClass = true;
        else if (c == u']' && inClass)
            inClass = false;
        out += c;
    }
    return out;
}

QRegularExpression compile(const QString& pattern, bool caseless) {
    QRegularExpression rx(widenSpaces(pattern),
                          caseless ? QRegularExpression::CaseInsensitiveOption : QRegularExpression::NoPatternOption);
    // A pattern that does not compile is logged and still returned; it then matches nothing, so
    // one kind of entity is missing while the other passes go on.
    if (!rx.isValid()) qCCritical(lcChats) << "entity pattern does not compile:" << rx.errorString();
    rx.optimize();
    return rx;
}

// Each letter as a class of its two cases (ASCII and Cyrillic), so that a case-insensitive word
// matches only what ECMAScript's case-insensitive matching would: PCRE's Unicode folding also lets
// the Kelvin sign stand for "k" and the long s for "s".
QString anyCase(QStringView word) {
    // "www" becomes "[wW][wW][wW]". Words must be given in lower case: a letter that is already
    // upper case equals its own upper form and would match in that case alone.
    QString out;
    for (QChar c : word) {
        const QChar upper = c.toUpper();
        if (upper == c)
            out += c;
        else
            out += u'[' + QString(c) + upper + u']';
    }
    return out;
}

// Compiled at the first call and shared afterwards, like the other patterns here. The domain needs
// at least one dot, and each dot needs a label after it, so the full stop that ends a sentence
// stays outside the match.
const QRegularExpression& emailPattern() {
    static const QRegularExpression rx = compile(QStringLiteral(R"([\w.+\-]+@[\w\-]+(?:\.[\w\-]+)+)"), false);
    return rx;
}

// Case-insensitive through anyCase rather than the caseless option.
const QRegularExpression& linkPattern() {
    static const QRegularExpression rx = [] {
        QStringList endings;
        for (const char16_t* e : {u"ru", u"рф", u"su", u"com", u"org", u"net", u"io", u"me", u"app", u"dev", u"info",
                                  u"pro", u"online", u"store", u"by", u"kz", u"ua"})
            endings << anyCase(QStringView(e));
        const QString pattern = QStringLiteral("(?:") + anyCase(u"http") + QStringLiteral("[sS]?://|") +
                                anyCase(u"www") +
                                QStringLiteral(R"(\.)[^\s<>"«»]+|(?<![@\w.\-])(?:[a-zA-Z0-9][a-zA-Z0-9\-]*\.)+(?:)") +
                                endings.join(u'|') + QStringLiteral(R"()(?:/[^\s<>"«»]*)?(?![\w@]))");
        return compile(pattern, false);
    }();
    return rx;
}

const QRegularExpression& phonePattern() {
    // The first form is +7 or 8 and ten digits grouped 3-3-2-2, as in "8 (900) 123-45-67". The
    // second takes other country codes with looser groups, 7 to 19 digits in all; its (?!7) keeps
    // +7 numbers to the strict form. The closing (?!\d) refuses a number that is only the
    // beginning of a longer run of digits.
    static const QRegularExpression rx =
        compile(QStringLiteral(R"((?<![\w+])(?:\+7|8)[\s\-]?\(?\d{3}\)?[\s\-]?\d{3}[\s\-]?\d{2}[\s\-]?\d{2}(?!\d))"
                               R"(|(?<![\w+])\+(?!7)\d{1,3}[\s\-]?\(?\d{2,4}\)?(?:[\s\-]?\d{2,4}){2,3}(?!\d))"),
                false);
    return rx;
}

// The white space before the house number is one possessive run: as two runs around the optional
// "д." it backtracks quadratically over long blanks. Every possessive run here is followed by
// something that cannot be white space, so the matches are the same.
const QRegularExpression& addressPattern() {
    // A street word, a name that begins with a capital or a digit, then a house number, without
    // which nothing matches. The name is lazy and stops at the first place where a house number
    // can follow: in "ул. Мира, д. 10 корп. 2" it is "Мира", the number is 10 and the last group
    // takes "корп. 2".
    static const QRegularExpression rx = compile(
        QStringLiteral(R"((?<![А-Яа-яЁё])(?:ул\.|улица|пр\.|пр-т|проспект|пер\.|переулок|б-р|бульвар|наб\.|набережная)"
                       R"(|ш\.|шоссе|пл\.|площадь)\s*+[А-ЯЁ0-9][А-Яа-яЁё0-9\- ]{1,40}?,?\s*+(?:(?:д\.|дом)\s*+)?)"
                       R"(\d+[а-яА-Я]?(?:\s*+(?:к\.|корп\.|корпус|стр\.|строение)\s*+\d+)?)"),
        false);
    return rx;
}

const QRegularExpression& relativeDayPattern() {
    // Groups: 1 the word, 2 the hour, 3 the minutes. The time is required, so "завтра" alone is no
    // date. The look-behind also keeps "завтра" from matching inside "послезавтра".
    static const QRegularExpression rx =
        compile(QStringLiteral(R"((?<![А-Яа-яЁё])(сегодня|завтра|послезавтра)\s+в\s+(\d{1,2})[:.](\d{2}))"), true);
    return rx;
}

const QStringList& monthNames() {
    // Position plus one is the month number, and the names are in lower case because the date pass
    // looks up a lower-cased word. The pattern below is built from the same list, so the order
    // here matters to both.
    static const QStringList names{QStringLiteral("января"),  QStringLiteral("февраля"), QStringLiteral("марта"),
                                   QStringLiteral("апреля"),  QStringLiteral("мая"),     QStringLiteral("июня"),
                                   QStringLiteral("июля"),    QStringLiteral("августа"), QStringLiteral("сентября"),
                                   QStringLiteral("октября"), QStringLiteral("ноября"),  QStringLiteral("декабря")};
    return names;
}

const QRegularExpression& dayMonthPattern() {
    // Groups: 1 day, 2 month name, 3 year, 4 hour, 5 minutes; the last three may be absent. "5
    // марта 2025 г. в 18:30" fills all five.
    static const QRegularExpression rx =
        compile(QStringLiteral(R"((?<![А-Яа-яЁё])(\d{1,2})\s+()") + monthNames().join(u'|') +
                    QStringLiteral(R"()(?:\s+(\d{4}))?(?:\s*(?:г\.|года))?(?:,?\s*в\s*(\d{1,2})[:.](\d{2}))?)"),
                true);
    return rx;
}

const QRegularExpression& numericDatePattern() {
    static const QRegularExpression rx = compile(
        QStringLiteral(
            R"((?<![\d.])(\d{1,2})\.(\d{1,2})(?:\.(\d{4}|\d{2}))?(?:,?\s*(?:в\s*)?(\d{1,2})[:.](\d{2}))?(?![\d.]\d))"),
        false);
    return rx;
}

// The text with every unpaired surrogate replaced by U+FFFD (same length): PCRE refuses to match
// in a subject that is not valid UTF-16.
QString matchableText(const QString& text) {
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        // Steps over both halves of a proper pair, so that the second half is not taken for a lone
        // surrogate on the next round.
        if (c.isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            out[i] = QChar(QChar::ReplacementCharacter);
        }
    }
    return out;
}

// A link's text without the punctuation that ends the sentence around it; a closing bracket stays
// once the brackets balance.
QString trimLinkEnd(QString text) {
    static const QString trailing = QStringLiteral(".,;:!?)»\"'…");
    // For "a_(b))." the counts are 1 and 2: the dot goes, one bracket goes and leaves 1 and 1, and
    // the loop stops at "a_(b)".
    qsizetype opens = text.count(u'(');
    qsizetype closes = text.count(u')');
    while (!text.isEmpty() && trailing.contains(text.back())) {
        if (text.back() == u')') {
            if (opens >= closes) break;
            --closes;
        }
        text.chop(1);
    }
    return text;
}

// A group that took no part in the match has the start -1.
bool hasGroup(const QRegularExpressionMatch& m, int group) { return m.capturedStart(group) >= 0; }

// The local moment year-month-day hour:minute:00; none for a day, month, hour or minute out of range
// or a day the month does not have. An absent hour or minute counts as 0.
std::optional<QDateTime> momentOf(int year, int month, int day, const QString& hour, const QString& minute) {
    if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    // Qt gives a null string for a group that did not take part, which is how an absent time
    // becomes 00:00.
    const int h = hour.isNull() ? 0 : hour.toInt();
    const int min = minute.isNull() ? 0 : minute.toInt();
    if (h > 23 || min >= 60) return std::nullopt;
    // Catches days that pass the range test above but are missing from the month, such as 31
    // April.
    const QDate date(year, month, day);
    if (!date.isValid()) return std::nullopt;
    const QDateTime moment(date, QTime(h, min));
    if (!moment.isValid()) return std::nullopt;
    return moment;
}

// Gathers the entities of one detection. It is filled by one pass() per pattern and emptied by
// sorted(), after which it is spent.
class Collector {
public:
    Collector(const QString& text, const QString& subject) : text_(text), subject_(subject) {}

    // Walks the matches of `rx` from left to right, adding what `build` makes of each.
    template <typename Build>
    void pass(const QRegularExpression& rx, Build build) {
        QRegularExpressionMatchIterator it = rx.globalMatch(subject_);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            // An empty answer from `build` reserves nothing, so a later pass may still claim that
            // stretch of text.
            if (std::optional<MessageEntity> e = build(m)) add(std::move(*e));
        }
    }

    // The entity over the whole match, its text as written.
    MessageEntity whole(const QRegularExpressionMatch& m, MessageEntityKind kind) const {
        MessageEntity e;
        e.kind = kind;
        e.start = int(m.capturedStart());
        e.end = int(m.capturedEnd());
        e.text = text_.mid(e.start, e.end - e.start);
        return e;
    }
    QString original(const QRegularExpressionMatch& m) const {
        return text_.mid(m.capturedStart(), m.capturedLength());
    }

    std::vector<MessageEntity> sorted() && {
        // Kept entities are not empty and do not overlap, so no two starts are equal and the
        // unstable sort still gives one definite order.
        std::sort(found_.begin(), found_.end(),
                  [](const MessageEntity& a, const MessageEntity& b) { return a.start < b.start; });
        return std::move(found_);
    }

private:
    void add(MessageEntity e) {
        if (e.start >= e.end) return;
        // The ranges exclude their end: 0 to 5 and 5 to 8 touch without overlapping, and both are
        // kept.
        for (const MessageEntity& other : found_)
            if (e.start < other.end && other.start < e.end) return;
        found_.push_back(std::move(e));
    }

    // References, not copies: both strings must outlive the collector, and they must have equal
    // length because offsets found in subject_ are used in text_.
    const QString& text_;
    const QString& subject_;
    std::vector<MessageEntity> found_;
};

}  // namespace

QString mapServiceHost() { return QStringLiteral(ORVEL_MAP_HOST); }

QUrl mapLinkForAddress(const QString& address) {
    QByteArray query;
    for (const char byte : address.toUtf8()) {
        // Plain char may be signed; without the cast the UTF-8 bytes of Cyrillic letters could be
        // negative and the shift below would give wrong digits.
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            query += char(c);
        } else if (c == ' ') {
            query += '+';
        } else {
            query += '%';
            // The two hexadecimal digits are written one by one, so a small byte keeps its leading
            // zero: a line feed becomes "%0A", and "М" becomes "%D0%9C".
            query += QByteArray::number(c >> 4, 16).toUpper();
            query += QByteArray::number(c & 0xF, 16).toUpper();
        }
    }
    // The query is percent-encoded already, so the URL is made from encoded bytes; parsing it as
    // plain text could change the escapes.
    return QUrl::fromEncoded("https://" + mapServiceHost().toUtf8() + "/maps/?text=" + query, QUrl::StrictMode);
}

std::vector<MessageEntity> detectTextEntities(const QString& text) {
    if (text.isEmpty()) return {};
    return detectTextEntities(text, systemClock().now());
}

std::vector<MessageEntity> detectTextEntities(const QString& text, const QDateTime& now) {
    if (text.isEmpty()) return {};
    const QDateTime localNow = now.toLocalTime();
    const QString subject = matchableText(text);
    Collector found(text, subject);

    found.pass(emailPattern(), [&](const QRegularExpressionMatch& m) {
        MessageEntity e = found.whole(m, MessageEntityKind::email);
        e.uri = QUrl(QStringLiteral("mailto:") + e.text);
        return std::optional(e);
    });

    found.pass(linkPattern(), [&](const QRegularExpressionMatch& m) -> std::optional<MessageEntity> {
        const QString trimmed = trimLinkEnd(found.original(m));
        const QString target =
            trimmed.toLower().startsWith(QLatin1String("http")) ? trimmed : QStringLiteral("https://") + trimmed;
        const QUrl uri(target, QUrl::TolerantMode);
        if (!uri.isValid() || uri.host().isEmpty()) return std::nullopt;
        MessageEntity e;
        e.kind = MessageEntityKind::url;
        e.start = int(m.capturedStart());
        // The end follows the trimmed text, so the punctuation that was cut off lies outside the
        // entity.
        e.end = e.start + int(trimmed.size());
        e.text = trimmed;
        e.uri = uri;
        return e;
    });

    found.pass(phonePattern(), [&](const QRegularExpressionMatch& m) {
        MessageEntity e = found.whole(m, MessageEntityKind::phone);
        QString digits;
        for (QChar c : e.text)
            if (c >= u'0' && c <= u'9') digits += c;
        // A leading 8 is the prefix for calls inside Russia; in the international form it gives
        // way to the country code 7: "8 (900) 123-45-67" becomes "tel:+79001234567".
        if (e.text.startsWith(u'8') && digits.size() == 11) digits[0] = u'7';
        e.uri = QUrl(QStringLiteral("tel:+") + digits);
        return std::optional(e);
    });

    // Runs before the date passes, so in "ул. 9 мая, 5" the words "9 мая" belong to the street and
    // are not taken for a date.
    found.pass(addressPattern(), [&](const QRegularExpressionMatch& m) {
        MessageEntity e = found.whole(m, MessageEntityKind::address);
        qsizetype length = e.text.size();
        while (length > 0 && isSpace(e.text[length - 1])) --length;
        e.text.truncate(length);
        e.end = e.start + int(length);
        e.uri = mapLinkForAddress(e.text);
        return std::optional(e);
    });

    // Shared by the three date passes: a match whose numbers make no real moment gives no entity.
    const auto dated = [&](const QRegularExpressionMatch& m,
                           std::optional<QDateTime> moment) -> std::optional<MessageEntity> {
        if (!moment) return std::nullopt;
        MessageEntity e = found.whole(m, MessageEntityKind::date);
        e.date = moment;
        return e;
    };

    found.pass(relativeDayPattern(), [&](const QRegularExpressionMatch& m) {
        const QString word = m.captured(1).toLower();
        // The pattern admits three words, so the remaining case, 0, is "сегодня".
        const int offset = word == u"завтра" ? 1 : word == u"послезавтра" ? 2 : 0;
        const QDate day = localNow.addSecs(qint64(offset) * 86400).date();
        return dated(m, momentOf(day.year(), day.month(), day.day(), m.captured(2), m.captured(3)));
    });

    found.pass(dayMonthPattern(), [&](const QRegularExpressionMatch& m) {
        // A date without a year gets the current local year, even when that day has already
        // passed.
        const int year = hasGroup(m, 3) ? m.captured(3).toInt() : localNow.date().year();
        const int month = int(monthNames().indexOf(m.captured(2).toLower())) + 1;
        return dated(m, momentOf(year, month, m.captured(1).toInt(), m.captured(4), m.captured(5)));
    });

    found.pass(numericDatePattern(), [&](const QRegularExpressionMatch& m) -> std::optional<MessageEntity> {
        const bool written = hasGroup(m, 3) || hasGroup(m, 4);
        // With neither year nor time, a one-digit month is refused: "2.5" is left as a number,
        // while "12.05" is read as 12 May and "2.5 в 10:30" is accepted.
        if (!written && m.capturedLength(2) == 1) return std::nullopt;
        int year = hasGroup(m, 3) ? m.captured(3).toInt() : localNow.date().year();
        // Two-digit years belong to this century: 25 becomes 2025.
        if (year < 100) year += 2000;
        return dated(m, momentOf(year, m.captured(2).toInt(), m.captured(1).toInt(), m.captured(4), m.captured(5)));
    });

    return std::move(found).sorted();
}

}  // namespace orvel::chats
