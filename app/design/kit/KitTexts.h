#pragma once

#include <QString>

namespace orvel::design {

// The language the kit words its own texts in; the root app keeps it equal to the app language.
enum class KitLanguage { Ru, En };

KitLanguage kitLanguage();
void setKitLanguage(KitLanguage language);

namespace kittext {
QString comingSoon(const QString& feature, KitLanguage language);
QString comingSoonQuoted(const QString& label, KitLanguage language);
QString backLinkLabel(const QString& place, KitLanguage language);
QString selectedTick(KitLanguage language);
QString refreshFailed(KitLanguage language);
}  // namespace kittext

}  // namespace orvel::design
