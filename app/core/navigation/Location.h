#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace orvel {

// A router location split into its parts, exactly as written: nothing is decoded and dot segments stay.
struct Location {
    QString path;                     // "/" when the text has no path
    QString query;                    // without the "?"
    std::optional<QString> fragment;  // without the "#"; none when there is no "#"

    // Path segments after the leading "/" (still encoded); "/" has none.
    QStringList segments() const;
    // Decoded query items in order ("+" reads as a space); items that do not decode are skipped.
    QList<QPair<QString, QString>> queryItems() const;
    // The decoded value of the last item with this key, or none.
    std::optional<QString> queryValue(const QString& key) const;
};

Location parseLocation(const QString& text);

// Percent-decodes UTF-8; none for a malformed escape or bytes that are not UTF-8.
std::optional<QString> percentDecode(const QString& text, bool plusAsSpace = false);

// Encodes one URI component: letters, digits and - _ . ! ~ * ' ( ) stay, everything else is
// UTF-8 percent-encoded with upper-case hex digits.
QString encodeUriComponent(const QString& text);

}  // namespace orvel
