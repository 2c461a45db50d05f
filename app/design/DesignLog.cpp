/*
 * Defines the logging category lcDesign, which logging rules address as orvel.design.
 */
#include "design/DesignLog.h"

Q_LOGGING_CATEGORY(lcDesign, "orvel.design")
