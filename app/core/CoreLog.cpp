/*
 * Defines the core logging category once; other sources include its declaration.
 */
#include "core/CoreLog.h"

Q_LOGGING_CATEGORY(lcCore, "orvel.core")
