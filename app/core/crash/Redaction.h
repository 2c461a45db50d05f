#pragma once

#include <QString>
#include <optional>

namespace orvel {

// Strips personal data from a log text: e-mail addresses, Russian phone numbers, bearer tokens,
// long tokens, named secrets ("token=…"), shorter tokens of letters and digits, the queries and
// fragments of web addresses and numbers of six or more digits, in that order.
QString redactLogText(const QString& text);

// The text unchanged when it has at most `limit` UTF-16 units, else its first `limit` units and "…".
// A cut never splits a surrogate pair: it then keeps one unit less.
QString cutText(const QString& text, int limit);

// A stack reduced to its first 25 non-blank lines, with file paths shortened to their lib or packages
// folder; an empty text for none.
QString cleanStack(const std::optional<QString>& stack);

}  // namespace orvel
