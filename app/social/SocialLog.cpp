/*
 * Defines the social log category, with debug messages off by default.
 */
#include "social/SocialLog.h"

Q_LOGGING_CATEGORY(lcSocial, "orvel.social", QtInfoMsg)
