#include "design/kit/KitTexts.h"

namespace orvel::design::kittext {
namespace {
bool english(const AppStrings& strings) { return strings.language() == TextLanguage::En; }
}  // namespace

QString comingSoon(const QString& feature, const AppStrings& strings) {
    return english(strings) ? feature + QStringLiteral(" is coming in the next version")
                            : feature + QStringLiteral(" — в следующей версии");
}

QString comingSoonQuoted(const QString& label, const AppStrings& strings) {
    return english(strings) ? QStringLiteral("“") + label + QStringLiteral("” is coming in the next version")
                            : QStringLiteral("«") + label + QStringLiteral("» — в следующей версии");
}

QString backLinkLabel(const QString& place, const AppStrings& strings) {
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

}  // namespace orvel::design::kittext
