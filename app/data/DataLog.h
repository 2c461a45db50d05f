#pragma once

#include <QLoggingCategory>

// The data area's log category ("orvel.data"). No token, key or message text goes into it.
Q_DECLARE_LOGGING_CATEGORY(lcData)
