#include "core/crash/Redaction.h"

#include <QRegularExpression>
#include <QStringList>
#include <array>

namespace orvel {
namespace {

// White space as ECMAScript's \s knows it, no-break and narrow no-break spaces included.
#define ORVEL_WS \
    "\\t\\n\\x0B\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}"

struct Rule {
    QRegularExpression pattern;
    QString replacement;
};

QRegularExpression compile(const char* pattern) {
    QRegularExpression re(QString::fromUtf8(pattern));
    re.optimize();
    Q_ASSERT(re.isValid());
    return re;
}

// Each pattern is written so that its work stays linear in the text: a match may only start where
// a run of its characters starts (a later start inside the same run cannot succeed where the first
// failed), and \G lets a match start right where the previous replacement ended.
const std::array<Rule, 9>& rules() {
    static const std::array<Rule, 9> table{{
        {compile("(?:\\G|(?<![\\w.+-]))[\\w.+-]+@[\\w-]+\\.[\\w.-]+"), QStringLiteral("<почта>")},
        {compile("(?:\\+7|\\b8)[" ORVEL_WS "(-]*\\d{3}[" ORVEL_WS ")-]*\\d{3}[" ORVEL_WS "-]*\\d{2}[" ORVEL_WS
                 "-]*\\d{2}\\b"),
         QStringLiteral("<телефон>")},
        {compile("\\b(?:Bearer|bearer)[" ORVEL_WS "]+[^" ORVEL_WS "]+"), QStringLiteral("Bearer <скрыто>")},
        {compile("\\b[A-Za-z0-9_\\-]{24,}(?:\\.[A-Za-z0-9_\\-]+){0,2}\\b"), QStringLiteral("<токен>")},
        // A named secret however short: "token=…", "code: …", "password=…".
        {compile("\\b((?i:access_token|refresh_token|token|code|otp|pin|password|passwd|secret|api_?key|key|sig|"
                 "signature))[" ORVEL_WS "]*[=:][" ORVEL_WS "]*[^" ORVEL_WS "&,;\"']+"),
         QStringLiteral("\\1=<скрыто>")},
        // A shorter token: a run of 16 to 23 letters and digits that holds both.
        {compile(
             "(?<![A-Za-z0-9_\\-])(?=[A-Za-z_\\-]*\\d)(?=[0-9_\\-]*[A-Za-z])[A-Za-z0-9_\\-]{16,23}(?![A-Za-z0-9_\\-])"),
         QStringLiteral("<токен>")},
        // The query of a web address: the run before "?" must hold "http://" or "https://"; the run is
        // captured and put back, so only the query is replaced (no look-behind of unbounded length).
        {compile("(?<![^" ORVEL_WS "?#])(?=[^" ORVEL_WS "?#]*?https?://)([^" ORVEL_WS "?#]*+)\\?[^" ORVEL_WS "#]*"),
         QStringLiteral("\\1?<скрыто>")},
        // The fragment of a web address, the same way (tokens travel there too).
        {compile("(?<![^" ORVEL_WS "#])(?=[^" ORVEL_WS "#]*?https?://)([^" ORVEL_WS "#]*+)#[^" ORVEL_WS "]*"),
         QStringLiteral("\\1#<скрыто>")},
        {compile("\\b\\d{6,}\\b"), QStringLiteral("<число>")},
    }};
    return table;
}

const QRegularExpression& stackPathPattern() {
    static const QRegularExpression re = compile("file:///[^" ORVEL_WS "]*/(lib|packages)/");
    return re;
}

#undef ORVEL_WS

}  // namespace

QString redactLogText(const QString& text) {
    QString out = text;
    for (const Rule& rule : rules()) out.replace(rule.pattern, rule.replacement);
    return out;
}

QString cutText(const QString& text, int limit) {
    if (limit < 0) limit = 0;
    if (text.size() <= limit) return text;
    qsizetype cut = limit;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate()) --cut;
    return text.left(cut) + QChar(0x2026);
}

QString cleanStack(const std::optional<QString>& stack) {
    if (!stack) return {};
    QStringList kept;
    for (const QString& line : stack->split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty()) continue;
        kept.append(QString(line).replace(stackPathPattern(), QStringLiteral("\\1/")));
        if (kept.size() == 25) break;
    }
    return kept.join(QLatin1Char('\n'));
}

}  // namespace orvel
