#pragma once

#include <QLoggingCategory>

// Routing, the root app, notification routing and the desktop integration.
Q_DECLARE_LOGGING_CATEGORY(lcShell)
