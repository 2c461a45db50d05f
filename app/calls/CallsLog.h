#pragma once

#include <QLoggingCategory>

// The calls area's log category ("orvel.calls"). No token or room secret goes into it.
Q_DECLARE_LOGGING_CATEGORY(lcCalls)
