/*
 * Defines the logging category for the organiser, named for filtering by rules.
 */
#include "assistant/organiser/OrganiserLog.h"

Q_LOGGING_CATEGORY(lcOrganiser, "orvel.assistant.organiser")
