#pragma once

#include <QString>

namespace orvel::assistant {

// Lower case, "ё" as "е", and only Latin and Russian lower-case letters kept.
QString normalizeWakeWord(const QString& word);
// Levenshtein distance: insertion, deletion and substitution each cost 1.
int editDistance(const QString& a, const QString& b);
// A word that, normalised, has 4 to 7 letters and is at most one edit from a written form of the name.
bool isWakeWord(const QString& word);
// The utterance without the name (and a greeting before it) at its start, trimmed.
QString stripWakePrefix(const QString& utterance);

}  // namespace orvel::assistant
