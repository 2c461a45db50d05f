#pragma once

#include <QLoggingCategory>

// Routing, the root app, notification routing, the desktop shell, splash and onboarding.
Q_DECLARE_LOGGING_CATEGORY(lcShell)
