/*
 * Enforces a length limit on edits by finding the changed middle between the old and new text and
 * shortening only that part.
 */
#include "chats/conversation/ComposerInput.h"

#include <algorithm>

namespace orvel::chats {

QString cutOnCodePoint(const QString& text, qsizetype maxUnits) {
    if (text.size() <= maxUnits) return text;
    if (maxUnits <= 0) return {};
    qsizetype end = maxUnits;
    // A cut after a high surrogate would leave half a character, so it moves back one unit.
    if (text.at(end - 1).isHighSurrogate()) --end;
    return text.left(end);
}

LimitedEdit limitEdit(const QString& previous, const QString& proposed, int maxLength) {
    if (proposed.size() <= maxLength) return {proposed, int(proposed.size())};
    if (previous.size() >= maxLength) return {previous, int(previous.size())};
    const qsizetype shorter = std::min(previous.size(), proposed.size());
    qsizetype prefix = 0;
    while (prefix < shorter && previous.at(prefix) == proposed.at(prefix)) ++prefix;
    // Never start the insertion inside a surrogate pair.
    if (prefix > 0 && proposed.at(prefix - 1).isHighSurrogate()) --prefix;
    qsizetype suffix = 0;
    // The suffix stops at the prefix so that repeated characters aren't counted twice.
    while (suffix < shorter - prefix &&
           previous.at(previous.size() - 1 - suffix) == proposed.at(proposed.size() - 1 - suffix))
        ++suffix;
    const qsizetype replaced = previous.size() - prefix - suffix;  // old text the insertion replaces
    const QString inserted = proposed.mid(prefix, proposed.size() - prefix - suffix);
    // With limit 5, "abcd" edited to "abXYcd" has room for one unit, giving "abXcd" and cursor 3.
    const QString fitting = cutOnCodePoint(inserted, maxLength - (previous.size() - replaced));
    const QString text = proposed.left(prefix) + fitting + proposed.right(suffix);
    if (text.size() > maxLength) return {previous, int(previous.size())};
    return {text, int(prefix + fitting.size())};
}

}  // namespace orvel::chats
