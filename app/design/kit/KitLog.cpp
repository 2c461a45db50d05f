/*
 * Defines the logging category lcKit, filtered at run time as orvel.design.
 */
#include "design/kit/KitLog.h"

Q_LOGGING_CATEGORY(lcKit, "orvel.design")
