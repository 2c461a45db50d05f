#pragma once

#include <QString>
#include <optional>
#include <set>

namespace orvel::assistant {

// What may be remembered and how remembered texts compare. Pure functions over Russian text (Latin
// letters and digits count where they occur).

enum class MemoryKind { fact, preference, rule };

QString memoryKindName(MemoryKind kind);
std::optional<MemoryKind> memoryKindFromName(const QString& name);

using MemoryWords = std::set<QString>;

// Trimmed, runs of whitespace as one space, no trailing spaces, full stops or exclamation marks, the
// first character in upper case.
QString normalizeMemoryText(const QString& text);
// Why the text must not be stored (in the app's language), or none when it may be.
std::optional<QString> memoryRefusalReason(const QString& text);
MemoryKind classifyMemoryKind(const QString& text);
// Facts that shape every answer (name, form of address, length, emoji, allergies, diet).
bool isAlwaysApplied(const QString& text);
// The crude word set: lower case, "ё" as "е", stop words dropped, words cut to 5 characters; with
// `keepDigits` false also without words that hold a digit.
MemoryWords memoryTokens(const QString& text, bool keepDigits = true);
// Jaccard index of two word sets; 0 when either is empty.
double wordOverlap(const MemoryWords& a, const MemoryWords& b);
// The topic of entries of which only one may exist ("имя", "город", "любимое:<word>"...), or none.
std::optional<QString> memoryTopicKey(const QString& text);
// Lower case with every run of digits, colons, dots and commas as "#": a changed time or amount
// gives the same form.
QString digitBlindForm(const QString& text);

}  // namespace orvel::assistant
