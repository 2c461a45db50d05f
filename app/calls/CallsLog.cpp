/*
 * Defines the calls log category; debug messages are off by default.
 */
#include "calls/CallsLog.h"

Q_LOGGING_CATEGORY(lcCalls, "orvel.calls", QtInfoMsg)
