/*
 * Supplies the kit's wording in Russian and English. Single labels are picked from the table
 * passed in, while all and byKey read one keyed array and take no table.
 */
#include "design/kit/KitTexts.h"

#include "core/text/KeyedTexts.h"

namespace orvel::design::kittext {
QString backLinkLabel(const QString& place, const AppStrings& strings) {
    // The place is appended as given, so "Chats" reads "Back: Chats"; it must already be in the
    // right language.
    return strings.pick({u"Назад: ", u"Back: "}) + place;
}

QString selectedTick(const AppStrings& strings) { return strings.pick({u"выбрано", u"selected"}); }

QString refreshFailed(const AppStrings& strings) {
    return strings.pick({u"Не удалось обновить", u"Could not refresh"});
}

QString verifiedBadge(bool business, const AppStrings& strings) {
    return business ? strings.pick({u"Проверенный бизнес", u"Verified business"})
                    : strings.pick({u"Личность подтверждена", u"Identity verified"});
}

namespace {
constexpr KeyedText kTexts[] = {
    {"search", {u"Поиск", u"Search"}},
    {"offlineTitle", {u"Нет сети", u"No connection"}},
    {"offlineBody",
     {u"Включите Wi\u2011Fi или мобильный интернет. Как только связь появится, продолжим сами.",
      u"Turn on Wi\u2011Fi or mobile data. We'll pick up where we left off as soon as you're back online."}},
    {"offlineRetry", {u"Проверить ещё раз", u"Try again"}},
};
}  // namespace

QVariantMap all() { return keyedTexts(kTexts); }

QString byKey(const QString& key) { return keyedText(kTexts, key); }

}  // namespace orvel::design::kittext
