/*
 * Loads the placeholder root into the view and returns 2 without a view, 3 when loading fails and
 * 0 otherwise.
 */
#include "foundation/startup/AppMain.h"

#include <QLoggingCategory>

#include "orvel/engine/AppEntry.h"
#include "orvel/engine/ViewController.h"

Q_LOGGING_CATEGORY(lcStartup, "orvel.foundation.startup")

namespace orvel {

int appMain(OrvelAppContext& context) {
    if (!context.view) return 2;
    if (!context.view->setRootFromModule(QStringLiteral("Orvel.Foundation"), QStringLiteral("PlaceholderRoot")))
        return 3;
    return 0;
}

}  // namespace orvel
