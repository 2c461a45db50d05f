/*
 * Defines the Qt logging category that filter rules address as "orvel.account".
 */
#include "account/AccountLog.h"

Q_LOGGING_CATEGORY(lcAccount, "orvel.account")
