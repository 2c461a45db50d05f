#pragma once

#include <QLoggingCategory>

// The social area's log category ("orvel.social"). No post or comment text goes into it.
Q_DECLARE_LOGGING_CATEGORY(lcSocial)
