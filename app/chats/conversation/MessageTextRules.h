#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>

#include "design/theme/ThemeKind.h"

namespace orvel::chats {

// Whether an incoming text is probably not Russian: with links, e-mail-like words, digits, white
// space, punctuation and symbols removed, at least 8 characters remain and fewer than 30 % of them are
// Cyrillic.
bool looksForeignText(const QString& text);

// Which of the four author colours an id gets: the sum of its UTF-16 code units modulo 4.
int authorColorIndex(const QString& authorId);
// The author colour of a group message in the theme of `kind`: a signal colour, the accent and two
// further palette colours, in that order of index.
QColor authorColorOf(const QString& authorId, design::OrvelThemeKind kind);

// Both instants fall on the same local calendar day.
bool isSameLocalDay(const QDateTime& a, const QDateTime& b);

}  // namespace orvel::chats
