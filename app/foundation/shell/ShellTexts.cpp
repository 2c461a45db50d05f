#include "foundation/shell/ShellTexts.h"

#include "foundation/shell/Bilingual.h"

namespace orvel {

namespace {
struct Entry {
    const char* key;
    Bilingual text;
};
constexpr Entry kTexts[] = {
    {"search", {"Поиск", "Search"}},
    {"offlineTitle", {"Нет сети", "No connection"}},
    {"offlineBody",
     {"Включите Wi\u2011Fi или мобильный интернет. Как только связь появится, продолжим сами.",
      "Turn on Wi\u2011Fi or mobile data. We'll pick up where we left off as soon as you're back online."}},
    {"offlineRetry", {"Проверить ещё раз", "Try again"}},
};
}  // namespace

QString shellText(const QString& key, bool english) {
    for (const Entry& entry : kTexts)
        if (key == QLatin1String(entry.key)) return entry.text.pick(english);
    return {};
}

}  // namespace orvel
