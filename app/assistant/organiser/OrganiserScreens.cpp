/*
 * Fills the shared screen registry with the organiser's pages, so that screens can be looked up by
 * name.
 */
#include "assistant/organiser/OrganiserScreens.h"

#include "core/screens/ScreenRegistry.h"

namespace orvel::organiser {

void registerOrganiserScreens() {
    const QString module = QStringLiteral("Orvel.Assistant");
    ScreenRegistry& screens = ScreenRegistry::instance();
    // The registered name and the page name in the module are separate and may differ, as
    // DayPlanPage and DayPage do; renaming one does not rename the other.
    screens.registerScreen(QStringLiteral("DayPlanPage"), {module, QStringLiteral("DayPage")});
    screens.registerScreen(QStringLiteral("HealthDiaryPage"), {module, QStringLiteral("HealthPage")});
    screens.registerScreen(QStringLiteral("NotesPage"), {module, QStringLiteral("NotesPage")});
    screens.registerScreen(QStringLiteral("TasksPage"), {module, QStringLiteral("TasksPage")});
    screens.registerScreen(QStringLiteral("HabitsPage"), {module, QStringLiteral("HabitsPage")});
    screens.registerScreen(QStringLiteral("MoneyPage"), {module, QStringLiteral("MoneyPage")});
}

}  // namespace orvel::organiser
