#include "design/kit/KitTexts.h"

namespace orvel::design {
namespace {
KitLanguage gLanguage = KitLanguage::Ru;
}  // namespace

KitLanguage kitLanguage() { return gLanguage; }
void setKitLanguage(KitLanguage language) { gLanguage = language; }

namespace kittext {

QString comingSoon(const QString& feature, KitLanguage language) {
    return language == KitLanguage::En ? feature + QStringLiteral(" is coming in the next version")
                                        : feature + QStringLiteral(" — в следующей версии");
}

QString comingSoonQuoted(const QString& label, KitLanguage language) {
    return language == KitLanguage::En ? QStringLiteral("“") + label + QStringLiteral("” is coming in the next version")
                                        : QStringLiteral("«") + label + QStringLiteral("» — в следующей версии");
}

QString backLinkLabel(const QString& place, KitLanguage language) {
    return (language == KitLanguage::En ? QStringLiteral("Back: ") : QStringLiteral("Назад: ")) + place;
}

QString selectedTick(KitLanguage language) {
    return language == KitLanguage::En ? QStringLiteral("selected") : QStringLiteral("выбрано");
}

QString refreshFailed(KitLanguage language) {
    return language == KitLanguage::En ? QStringLiteral("Could not refresh") : QStringLiteral("Не удалось обновить");
}

}  // namespace kittext
}  // namespace orvel::design
