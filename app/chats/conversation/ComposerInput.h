#pragma once

#include <QString>

namespace orvel::chats {

// The composer's hard input limit.
inline constexpr int kComposerMaxLength = 4096;

// The result of an edit under a length limit: the text the field keeps and where its cursor goes.
struct LimitedEdit {
    QString text;
    int cursor = 0;
    friend bool operator==(const LimitedEdit&, const LimitedEdit&) = default;
};

// Applies a limit of `maxLength` UTF-16 units to the edit that turned `previous` into `proposed`: an
// edit within the limit stays; otherwise only as much of the inserted text as fits is kept (never half
// a surrogate pair), and nothing when the field was already full.
LimitedEdit limitEdit(const QString& previous, const QString& proposed, int maxLength);

// Cuts `text` to at most `maxUnits` UTF-16 units without splitting a surrogate pair.
QString cutOnCodePoint(const QString& text, qsizetype maxUnits);

}  // namespace orvel::chats
