#include "assistant/chain/StripIntentJson.h"

namespace orvel::assistant {
namespace {

const QString kFence = QStringLiteral("```");

qsizetype skipSpaces(const QString& text, qsizetype i) {
    while (i < text.size() && text.at(i).isSpace()) ++i;
    return i;
}

// The end of the first "}" + spaces + "```" at or after `from`, or -1.
qsizetype fenceCloseEnd(const QString& text, qsizetype from) {
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('}')) continue;
        const qsizetype after = skipSpaces(text, i + 1);
        if (QStringView(text).mid(after).startsWith(kFence)) return after + kFence.size();
        i = after - 1;  // the spaces were looked at already
    }
    return -1;
}

// Every fenced JSON block, shortest first, as the lazy pattern matches them.
QString removeFencedBlocks(const QString& text) {
    QString out;
    qsizetype copied = 0;
    qsizetype at = text.indexOf(kFence);
    while (at >= 0) {
        qsizetype i = at + kFence.size();
        if (QStringView(text).mid(i).startsWith(QLatin1String("json"))) i += 4;
        i = skipSpaces(text, i);
        if (i < text.size() && text.at(i) == QLatin1Char('{')) {
            const qsizetype end = fenceCloseEnd(text, i + 1);
            if (end < 0) break;  // no later opening can close either
            out += QStringView(text).mid(copied, at - copied);
            copied = end;
            at = text.indexOf(kFence, end);
        } else {
            at = text.indexOf(kFence, at + 1);
        }
    }
    out += QStringView(text).mid(copied);
    return out;
}

// The text without its first "{" that names "intent" before any other brace and whose text runs to a
// final "}" (trailing spaces aside).
QString removeTrailingIntent(const QString& text) {
    qsizetype last = text.size() - 1;
    while (last >= 0 && text.at(last).isSpace()) --last;
    if (last < 0 || text.at(last) != QLatin1Char('}')) return text;
    const QString needle = QStringLiteral("\"intent\"");
    for (qsizetype open = text.indexOf(QLatin1Char('{')); open >= 0 && open < last;) {
        qsizetype next = open + 1;
        while (next < text.size() && text.at(next) != QLatin1Char('{') && text.at(next) != QLatin1Char('}')) ++next;
        const qsizetype found = QStringView(text).mid(open + 1, next - open - 1).indexOf(needle);
        if (found >= 0 && open + 1 + found + needle.size() <= last) return text.left(open);
        open = next < text.size() && text.at(next) == QLatin1Char('{') ? next : text.indexOf(QLatin1Char('{'), next);
    }
    return text;
}

}  // namespace

QString stripIntentJson(const QString& text, bool hadProposal) {
    if (!hadProposal) return text.trimmed();
    return removeTrailingIntent(removeFencedBlocks(text)).trimmed();
}

}  // namespace orvel::assistant
