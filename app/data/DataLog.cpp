/*
 * Defines the data area's log category; debug messages are off by default.
 */
#include "data/DataLog.h"

Q_LOGGING_CATEGORY(lcData, "orvel.data", QtInfoMsg)
