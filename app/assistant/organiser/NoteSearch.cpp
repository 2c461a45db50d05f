/*
 * Finds notes by the words of a free-form query, tolerating Russian word endings. Query and notes
 * go through the same searchWords, so case and "ё" never decide a match. The query's words then
 * lose stop words and endings, and what remains is matched against the beginnings of a note's
 * words.
 */
#include "assistant/organiser/NoteSearch.h"

#include <QSet>
#include <algorithm>

namespace orvel::organiser {

namespace {

// Looked up after searchWords has run, so entries must be in lower case and spelled with "е"
// instead of "ё".
const QSet<QString>& stopWords() {
    static const QSet<QString> words = {
        QStringLiteral("что"),        QStringLiteral("я"),       QStringLiteral("про"),
        QStringLiteral("о"),          QStringLiteral("об"),      QStringLiteral("записывал"),
        QStringLiteral("записывала"), QStringLiteral("записал"), QStringLiteral("записала"),
        QStringLiteral("заметки"),    QStringLiteral("заметку"), QStringLiteral("мои"),
        QStringLiteral("найди"),      QStringLiteral("покажи"),  QStringLiteral("там")};
    return words;
}

}  // namespace

QStringList searchWords(const QString& text) {
    QString lowered = text.toLower();
    lowered.replace(QChar(u'ё'), QChar(u'е'));
    QStringList words;
    QString current;
    // Walk by code point so letters outside the basic plane stay whole.
    for (qsizetype i = 0; i < lowered.size();) {
        char32_t cp = lowered.at(i).unicode();
        qsizetype width = 1;
        // An unpaired surrogate keeps width 1 and, not being a letter, simply ends the current
        // word.
        if (QChar::isHighSurrogate(cp) && i + 1 < lowered.size() && lowered.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(lowered.at(i), lowered.at(i + 1));
            width = 2;
        }
        if (QChar::isLetterOrNumber(cp)) {
            current += lowered.mid(i, width);
        } else if (!current.isEmpty()) {
            words << current;
            current.clear();
        }
        i += width;
    }
    if (!current.isEmpty()) words << current;
    return words;
}

// Five letters lose one and longer words two: "книга" gives "книг", "молоко" gives "моло", which
// also finds "молока".
QString stemWord(const QString& word) {
    if (word.size() <= 4) return word;
    return word.left(std::max<qsizetype>(word.size() - 2, 4));
}

QList<NoteEntry> noteSearch(const MyDayDocument& document, const QString& query) {
    QStringList stems;
    for (const QString& w : searchWords(query))
        if (!stopWords().contains(w)) stems << stemWord(w);
    // An empty query, or one made only of stop words, returns every note.
    if (stems.isEmpty()) return document.notes;
    QList<NoteEntry> found;
    for (const NoteEntry& note : document.notes) {
        const QStringList words = searchWords(note.text);
        // Each stem needs some word that starts with it, in no set order, and one word may satisfy
        // several stems.
        const bool all = std::all_of(stems.cbegin(), stems.cend(), [&](const QString& stem) {
            return std::any_of(words.cbegin(), words.cend(), [&](const QString& w) { return w.startsWith(stem); });
        });
        if (all) found << note;
    }
    return found;
}

}  // namespace orvel::organiser
