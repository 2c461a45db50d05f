/*
 * Defines the logging category under which the host's messages are written.
 */
#include "HostLog.h"

Q_LOGGING_CATEGORY(lcHost, "orvel.host")
