#pragma once

#include <QColor>
#include <cstddef>

#include "design/theme/ThemeKind.h"

namespace orvel::design {

// The one of three values that belongs to `kind` (dark for any other value).
template <class T>
const T& pickByKind(OrvelThemeKind kind, const T& day, const T& warm, const T& dark) {
    switch (kind) {
        case OrvelThemeKind::day:
            return day;
        case OrvelThemeKind::warm:
            return warm;
        case OrvelThemeKind::dark:
            break;
    }
    return dark;
}

// One colour token of a set with its value in each kind.
template <class Tokens>
struct TokenRow {
    QColor Tokens::*token;
    quint32 day;
    quint32 warm;
    quint32 dark;
};

// The set of a kind from its rows; every token of the set has a row. A set type has one table.
template <class Tokens, std::size_t N>
Tokens tokensOf(const TokenRow<Tokens> (&rows)[N], OrvelThemeKind kind) {
    static_assert(N * sizeof(QColor) == sizeof(Tokens), "a token without a row");
    Tokens tokens;
    for (const TokenRow<Tokens>& row : rows) {
        const quint32 argb = kind == OrvelThemeKind::day ? row.day : kind == OrvelThemeKind::warm ? row.warm : row.dark;
        tokens.*row.token = QColor::fromRgba(argb);
    }
    return tokens;
}

// The constant set of a kind from its rows; the same object on every call.
template <class Tokens, std::size_t N>
const Tokens& tokenSet(const TokenRow<Tokens> (&rows)[N], OrvelThemeKind kind) {
    static const Tokens day = tokensOf(rows, OrvelThemeKind::day);
    static const Tokens warm = tokensOf(rows, OrvelThemeKind::warm);
    static const Tokens dark = tokensOf(rows, OrvelThemeKind::dark);
    return pickByKind(kind, day, warm, dark);
}

}  // namespace orvel::design
