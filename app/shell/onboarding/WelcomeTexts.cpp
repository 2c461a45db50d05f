/*
 * Registers the onboarding texts when created, so QML can then look them up by key.
 */
#include "shell/onboarding/WelcomeTexts.h"

#include "core/text/AppStrings.h"
#include "shell/onboarding/OnboardingTexts.h"

namespace orvel::shell {

WelcomeTexts::WelcomeTexts(QObject* parent) : QObject(parent) { onboarding_texts::ensureRegistered(); }

QString WelcomeTexts::text(const QString& key) const { return AppStrings::current().text(key); }

}  // namespace orvel::shell
