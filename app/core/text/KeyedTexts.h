#pragma once

#include <QString>
#include <QVariantMap>
#include <span>

#include "core/text/AppStrings.h"

namespace orvel {

// A text picked by a key (a screen or a QML name), in both languages.
struct KeyedText {
    const char* key;
    TextPair text;
};

// The text of `key` in the current language; empty for an unknown key.
inline QString keyedText(std::span<const KeyedText> table, const QString& key) {
    for (const KeyedText& entry : table)
        if (key == QLatin1String(entry.key)) return uiText(entry.text);
    return {};
}

// Every text of the table by key, in the current language.
inline QVariantMap keyedTexts(std::span<const KeyedText> table) {
    QVariantMap texts;
    for (const KeyedText& entry : table) texts.insert(QString::fromLatin1(entry.key), uiText(entry.text));
    return texts;
}

}  // namespace orvel
