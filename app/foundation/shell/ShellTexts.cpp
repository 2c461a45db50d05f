/*
 * Holds the shell's visible texts as a fixed table of keys and language pairs. Both lookups walk
 * the table and pick the language through uiText() at the moment of the call, so a map fetched
 * earlier keeps its old wording after a language change.
 */
#include "foundation/shell/ShellTexts.h"

#include "foundation/text/AppStrings.h"

namespace orvel {

namespace {
struct Entry {
    const char* key;
    TextPair text;
};
constexpr Entry kTexts[] = {
    {"search", {u"Поиск", u"Search"}},
    {"offlineTitle", {u"Нет сети", u"No connection"}},
    {"offlineBody",
     {u"Включите Wi\u2011Fi или мобильный интернет. Как только связь появится, продолжим сами.",
      u"Turn on Wi\u2011Fi or mobile data. We'll pick up where we left off as soon as you're back online."}},
    {"offlineRetry", {u"Проверить ещё раз", u"Try again"}},
    {"notInEdition", {u"Этого раздела пока нет в этой версии", u"This section is not in this edition yet"}},
    {"back", {u"Назад", u"Back"}},
};
}  // namespace

QVariantMap shellTexts() {
    QVariantMap texts;
    for (const Entry& entry : kTexts) texts.insert(QString::fromLatin1(entry.key), uiText(entry.text));
    return texts;
}

QString shellText(const QString& key) {
    for (const Entry& entry : kTexts)
        if (key == QLatin1String(entry.key)) return uiText(entry.text);
    // A key missing from the table yields a null string, not the key.
    return {};
}

}  // namespace orvel
