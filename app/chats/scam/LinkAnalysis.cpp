/*
 * Finds links in message text and rates each as green, yellow or red, with reason codes.
 * extractLinks does the finding; analyzeLink takes one address, splits it with parseAddress and
 * runs its checks in a fixed order, where the first decisive one returns and the weaker ones only
 * collect reasons. Lookalike checks compare homoglyphSkeleton forms on both sides, so swapped
 * letters do not hide a brand name. The tables and patterns are function-local statics, built on
 * first use.
 */
#include "chats/scam/LinkAnalysis.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

namespace orvel::chats {

namespace {

const QSet<QString>& brandWords() {
    static const QSet<QString> words{"sber",  "sberbank", "gosuslugi", "gosusluga", "gos",         "tbank", "vtb",
                                     "alfa",  "alfabank", "ozon",      "wb",        "wildberries", "avito", "pochta",
                                     "nalog", "fns",      "gibdd",     "orvel",     "bank"};
    return words;
}

const QSet<QString>& shorteners() {
    static const QSet<QString> hosts{"bit.ly", "clck.ru", "tinyurl.com"};
    return hosts;
}

// White space as Unicode knows it, for use inside a character class.
#define ORVEL_UNICODE_SPACE R"(\s\x{85}\x{a0}\x{1680}\x{2000}-\x{200a}\x{2028}\x{2029}\x{202f}\x{205f}\x{3000}\x{feff})"

// Letters, digits and hyphens of a host label.
#define ORVEL_LABEL R"([a-z0-9\x{400}-\x{4ff}-])"

// A start without a scheme right after a label character, or after a label and its dot, would have
// matched one step earlier, so only the search's start and the place after its dot may begin there:
// the same matches, and no position scans the run behind it again.
const QRegularExpression& scamLinkPattern() {
    // Matches an optional scheme, dotted labels, a last label of two or more letters, an optional
    // port and a path that runs up to white space or a quoting character. The possessive ++ never
    // gives label characters back, which keeps long runs without a dot from being retried at
    // shorter lengths.
    static const QRegularExpression re(
        QStringLiteral(R"((?:https?://|\G|(?<=\G\.)|(?<!)" ORVEL_LABEL R"()(?<!)" ORVEL_LABEL R"(\.)))"
                       R"((?:)" ORVEL_LABEL R"(++\.)+[a-z\x{400}-\x{4ff}]{2,}(?::\d+)?)"
                       R"((?:/[^)" ORVEL_UNICODE_SPACE R"(<>"«»]*)?)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& fileNamePattern() {
    static const QRegularExpression re(
        QStringLiteral(R"(^[^/]+\.(zip|rar|7z|apk|pdf|docx?|docm|xlsx?|xlsm|pptx?|pptm|jpe?g|png|heic|gif|webp|)"
                       R"(mp4|mov|ogg|m4a|mp3|txt|exe|msi|bat|js|jar)$)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

QString trimTrailingPunctuation(QString s) {
    static const QString punct = QStringLiteral(".,;:!?)");
    while (!s.isEmpty() && punct.contains(s.back())) s.chop(1);
    return s;
}

bool isDottedIpv4(const QString& host) {
    static const QRegularExpression re(QStringLiteral(R"(^\d{1,3}(\.\d{1,3}){3}$)"));
    return re.match(host).hasMatch();
}

// Expects lower-cased input, as the ranges cover small letters only. It looks at one label: "ozоn"
// with a Cyrillic "о" is mixed, while a Cyrillic name under a Latin ending such as ".com" is not.
bool hasLatinAndCyrillic(const QString& label) {
    bool latin = false, cyrillic = false;
    for (QChar c : label) {
        const char16_t u = c.unicode();
        latin = latin || (u >= u'a' && u <= u'z');
        cyrillic = cyrillic || (u >= u'а' && u <= u'я') || u == u'ё';
    }
    return latin && cyrillic;
}

bool isDirectionControl(char16_t c) {
    return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

QString beforeFirstDot(const QString& s) { return s.section(QLatin1Char('.'), 0, 0); }

// Puts the deciding code after the reasons gathered so far; the list is a copy, so the caller's
// stays unchanged.
LinkRating finish(LinkLevel level, QStringList reasons, const QString& code) {
    reasons << code;
    return {level, std::move(reasons)};
}

// The parts of an absolute address that the rating needs.
struct ParsedAddress {
    QString scheme;
    std::optional<QString> userInfo;
    QString host;  // as written, lower-cased, escapes kept
};

// Splits "scheme://authority..." by hand so the host keeps the exact letters that were written.
std::optional<ParsedAddress> parseAddress(const QString& s) {
    static const QRegularExpression shape(QStringLiteral(R"(^([a-zA-Z][a-zA-Z0-9+.-]*):(.*)$)"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression badAuthority(QStringLiteral(R"([)" ORVEL_UNICODE_SPACE R"(<>"{}|\\^`])"));
    static const QRegularExpression badEscape(QStringLiteral(R"(%(?![0-9a-fA-F]{2}))"));
    const auto m = shape.match(s);
    if (!m.hasMatch()) return std::nullopt;
    ParsedAddress out;
    out.scheme = m.captured(1).toLower();
    const QString rest = m.captured(2);
    if (!rest.startsWith(QLatin1String("//"))) return out;  // no authority: empty host
    static const QRegularExpression authorityEnd(QStringLiteral("[/?#]"));
    static const QRegularExpression bracketTail(QStringLiteral(R"(^:\d*$)"));
    static const QRegularExpression digits(QStringLiteral(R"(^\d*$)"));
    QString authority = rest.mid(2);
    const qsizetype end = authority.indexOf(authorityEnd);
    if (end >= 0) authority.truncate(end);
    if (authority.contains(badAuthority) || authority.contains(badEscape)) return std::nullopt;
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        out.userInfo = authority.left(at);
        authority = authority.mid(at + 1);
    }
    QString host = authority;
    // A bracketed host contains colons of its own, so the port is looked for after "]" rather than
    // at the last colon. The brackets are removed from the result.
    if (host.startsWith(QLatin1Char('['))) {
        const qsizetype close = host.indexOf(QLatin1Char(']'));
        if (close < 0) return std::nullopt;
        const QString after = host.mid(close + 1);
        if (!after.isEmpty() && !bracketTail.match(after).hasMatch()) return std::nullopt;
        host = host.mid(1, close - 1);
    } else if (const qsizetype colon = host.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        const QString port = host.mid(colon + 1);
        if (!digits.match(port).hasMatch()) return std::nullopt;
        host.truncate(colon);
    }
    out.host = host.toLower();
    return out;
}

// The host in its ASCII form: every non-ASCII character percent-encoded as UTF-8.
QString asciiHost(const QString& uhost) {
    return QString::fromLatin1(QUrl::toPercentEncoding(uhost, QByteArrayLiteral("-._~!$&'()*+,;=:")));
}

}  // namespace

const QSet<QString>& brandDomains() {
    static const QSet<QString> domains{"sberbank.ru", "tbank.ru",       "vtb.ru",   "alfabank.ru",
                                       "ozon.ru",     "wildberries.ru", "avito.ru", "pochta.ru",
                                       "nalog.ru",    "gosuslugi.ru",   "orvel.app"};
    return domains;
}

const QSet<QString>& threatHosts() {
    static const QSet<QString> hosts;
    return hosts;
}

QStringList extractLinks(const QString& text) {
    QStringList out;
    auto it = scamLinkPattern().globalMatch(text);
    while (it.hasNext()) {
        // The path part swallows punctuation that follows a link: "sber-login.ru/x, " is found as
        // "sber-login.ru/x," and stored without the comma.
        const QString found = it.next().captured(0);
        if (fileNamePattern().match(found).hasMatch()) continue;
        out << trimTrailingPunctuation(found);
    }
    return out;
}

QString registrableDomain(const QString& host) {
    // "online.sberbank.ru" gives "sberbank.ru"; a host with a single label comes back whole.
    const QStringList labels = host.split(QLatin1Char('.'));
    if (labels.size() < 2) return host;
    return labels[labels.size() - 2] + QLatin1Char('.') + labels.back();
}

QString homoglyphSkeleton(const QString& text) {
    // Each character is mapped once. Because "i" itself becomes "l", ordinary words change too
    // ("avito" gives "avlto"), so a skeleton may only be compared with another skeleton.
    static const QHash<char16_t, char16_t> table{
        {u'а', u'a'},      {u'е', u'e'},      {u'о', u'o'},      {u'р', u'p'},      {u'с', u'c'},      {u'х', u'x'},
        {u'у', u'y'},      {u'к', u'k'},      {u'м', u'm'},      {u'т', u't'},      {u'в', u'b'},      {u'н', u'h'},
        {u'\u0456', u'i'}, {u'\u0458', u'j'}, {u'\u0455', u's'}, {u'\u0501', u'd'}, {u'\u04cf', u'l'}, {u'0', u'o'},
        {u'1', u'l'},      {u'3', u'e'},      {u'i', u'l'}};
    QString s = text.toLower();
    // The pairs are folded before single characters, so "rn" reads as "m" and "vv" as "w".
    s.replace(QLatin1String("rn"), QLatin1String("m"));
    s.replace(QLatin1String("vv"), QLatin1String("w"));
    for (QChar& c : s) {
        const auto it = table.constFind(c.unicode());
        if (it != table.constEnd()) c = QChar(*it);
    }
    return s;
}

LinkRating analyzeLink(const QString& link) {
    // Direction controls reorder what the reader sees: the address shown is not the one opened.
    for (const QChar ch : link)
        if (isDirectionControl(ch.unicode())) return {LinkLevel::red, {QStringLiteral("direction_override")}};
    QString s = link.trimmed();
    // A bare "site.ru" needs a scheme for parseAddress. Text starting with "http:" but lacking the
    // slashes is left alone; it parses to an empty host and ends as bad_url.
    if (!s.contains(QLatin1String("://")) && !s.toLower().startsWith(QLatin1String("http:")))
        s = QStringLiteral("https://") + s;
    const auto parsed = parseAddress(s);
    if (!parsed) return {LinkLevel::yellow, {QStringLiteral("bad_url")}};
    QStringList reasons;
    if (parsed->userInfo) {
        reasons << QStringLiteral("at_sign");
        const QString u = homoglyphSkeleton(QUrl::fromPercentEncoding(parsed->userInfo->toUtf8()));
        for (const QString& b : brandDomains()) {
            if (u.contains(homoglyphSkeleton(b)) || beforeFirstDot(u) == homoglyphSkeleton(beforeFirstDot(b)))
                return finish(LinkLevel::red, reasons, QStringLiteral("brand_in_subdomain"));
        }
    }
    // Escapes are decoded so that "%73berbank.ru" is rated as "sberbank.ru". Lower-casing is
    // repeated because decoding can bring capitals back. The final dot goes next, as it would add
    // an empty last label and spoil the domain comparisons.
    QString uhost = QUrl::fromPercentEncoding(parsed->host.toUtf8()).toLower();
    if (uhost.endsWith(QLatin1Char('.'))) uhost.chop(1);
    if (uhost.isEmpty()) return {LinkLevel::yellow, {QStringLiteral("bad_url")}};
    const QString host = asciiHost(uhost);
    const bool plainHttp = parsed->scheme == QLatin1String("http");

    // Compares the whole host; the target behind a short link is not looked up here, so the rating
    // stops at yellow.
    if (shorteners().contains(host)) return finish(LinkLevel::yellow, reasons, QStringLiteral("shortener_unresolved"));
    // A colon still present here comes from a bracketed IPv6 host, whose port was already split
    // off.
    if (isDottedIpv4(host) || host.contains(QLatin1Char(':'))) {
        reasons << QStringLiteral("ip_host");
        if (plainHttp) reasons << QStringLiteral("no_https");
        return {LinkLevel::yellow, reasons};
    }
    if (threatHosts().contains(host) || threatHosts().contains(registrableDomain(host)))
        return finish(LinkLevel::red, reasons, QStringLiteral("threat_base"));

    const QString reg = registrableDomain(uhost);
    const bool brandReg = brandDomains().contains(reg);
    // Subdomains of a brand domain pass too. With at_sign already noted, the address goes on to
    // the later checks and cannot be called official.
    if (brandReg && reasons.isEmpty()) return {LinkLevel::green, {QStringLiteral("official")}};

    const QStringList asciiLabels = host.split(QLatin1Char('.'));
    const QStringList labels = uhost.split(QLatin1Char('.'));
    const bool puny = std::any_of(asciiLabels.begin(), asciiLabels.end(),
                                  [](const QString& l) { return l.startsWith(QLatin1String("xn--")); });
    const bool mixed = std::any_of(labels.begin(), labels.end(), hasLatinAndCyrillic);
    const auto withScripts = [&](QStringList r) {
        if (puny) r << QStringLiteral("punycode");
        if (mixed) r << QStringLiteral("mixed_script");
        return r;
    };

    const QString regSkeleton = homoglyphSkeleton(reg);
    for (const QString& b : brandDomains()) {
        // "0zon.ru" and "ozon.ru" share the skeleton "ozon.ru" but differ as written, which makes
        // the first red. The inequality keeps the brand's own domain from matching itself.
        if (regSkeleton == homoglyphSkeleton(b) && reg != b) {
            QStringList r = reasons;
            r << QStringLiteral("lookalike_brand");
            return {LinkLevel::red, withScripts(r)};
        }
    }
    // Looks for a brand domain to the left of the real one: "sberbank.ru.site.com" matches at j =
    // 0. The bound leaves out the last pair, which is the registrable domain itself.
    for (qsizetype j = 0; j + 2 < labels.size(); ++j) {
        if (brandDomains().contains(labels[j] + QLatin1Char('.') + labels[j + 1]))
            return finish(LinkLevel::red, reasons, QStringLiteral("brand_in_subdomain"));
    }
    reasons = withScripts(reasons);
    static const QRegularExpression pieceBreak(QStringLiteral("[._-]"));
    // Brand words must fill a whole piece: "sber-login.ru" splits into "sber", "logln" and "ru"
    // and matches "sber", whereas "sberlogin.ru" does not.
    const QStringList pieces = homoglyphSkeleton(uhost).split(pieceBreak);
    const QSet<QString> words(pieces.begin(), pieces.end());
    const bool brandWord = std::any_of(brandWords().begin(), brandWords().end(),
                                       [&](const QString& w) { return words.contains(homoglyphSkeleton(w)); });
    if (brandWord && !brandReg) reasons << QStringLiteral("brand_extra_words");
    if (plainHttp) reasons << QStringLiteral("no_https");

    static const QSet<QString> warning{"at_sign", "brand_extra_words", "punycode", "mixed_script"};
    const bool yellow =
        std::any_of(reasons.begin(), reasons.end(), [](const QString& r) { return warning.contains(r); });
    return {yellow ? LinkLevel::yellow : LinkLevel::green, reasons};
}

}  // namespace orvel::chats
