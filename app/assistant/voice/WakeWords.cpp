/*
 * Recognises the assistant's name in a spoken request and cuts it off the front. Words are reduced
 * to plain lower-case letters and compared with a list of written forms by edit distance, so small
 * mishearings still count. stripWakePrefix joins these steps and looks for the name only in the
 * first word, or in the second after a greeting.
 */
#include "assistant/voice/WakeWords.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <array>
#include <vector>

namespace orvel::assistant {

namespace {

// Forms must be listed in normalised spelling, because isWakeWord normalises only the word it is
// given.
const std::array<QString, 8>& nameForms() {
    static const std::array<QString, 8> forms{QStringLiteral("орвел"), QStringLiteral("орвул"), QStringLiteral("арвел"),
                                              QStringLiteral("орвэл"), QStringLiteral("орвил"), QStringLiteral("orvel"),
                                              QStringLiteral("orvil"), QStringLiteral("arvel")};
    return forms;
}

bool isGreeting(const QString& normalized) {
    static const QStringList greetings{QStringLiteral("привет"), QStringLiteral("окей"),   QStringLiteral("ок"),
                                       QStringLiteral("эй"),     QStringLiteral("слушай"), QStringLiteral("hey"),
                                       QStringLiteral("ok"),     QStringLiteral("okay")};
    return greetings.contains(normalized);
}

// Spaces and punctuation left in front once the name is gone.
QString withoutLeadingPunctuation(const QString& text) {
    static const QRegularExpression leading(QStringLiteral("^[\\s,.!?:;—–-]+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    QString out = text;
    out.remove(leading);
    return out.trimmed();
}

}  // namespace

QString normalizeWakeWord(const QString& word) {
    QString out;
    out.reserve(word.size());
    for (QChar c : word.toLower()) {
        // ё lies outside the range from а to я, so without this step it would be dropped.
        if (c == u'ё') c = u'е';
        if ((c >= u'a' && c <= u'z') || (c >= u'а' && c <= u'я')) out.append(c);
    }
    return out;
}

int editDistance(const QString& a, const QString& b) {
    std::vector<int> row(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j) row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        // One row is enough: diagonal keeps the value the previous row had at j - 1, which row has
        // already overwritten.
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

bool isWakeWord(const QString& word) {
    const QString normalized = normalizeWakeWord(word);
    if (normalized.size() < 4 || normalized.size() > 7) return false;
    // For example, "Orvell," becomes orvell, one deletion away from orvel, and counts.
    return std::any_of(nameForms().begin(), nameForms().end(),
                       [&](const QString& form) { return editDistance(normalized, form) <= 1; });
}

QString stripWakePrefix(const QString& utterance) {
    const QString trimmed = utterance.trimmed();
    static const QRegularExpression spaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    const QStringList words = trimmed.split(spaces, Qt::SkipEmptyParts);
    // In "Hey, Orvel, find the file" the first word normalises to hey, so at is 1, the second word
    // matches and "find the file" is left.
    const qsizetype at = words.size() >= 2 && isGreeting(normalizeWakeWord(words[0])) ? 1 : 0;
    if (at < words.size() && isWakeWord(words[at])) return withoutLeadingPunctuation(words.mid(at + 1).join(u' '));
    // With no name found the greeting stays: "hey find it" comes back whole.
    return withoutLeadingPunctuation(trimmed);
}

}  // namespace orvel::assistant
