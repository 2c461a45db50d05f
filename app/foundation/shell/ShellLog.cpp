/*
 * Defines the logging category shared by the shell's code.
 */
#include "foundation/shell/ShellLog.h"

Q_LOGGING_CATEGORY(lcShell, "orvel.foundation.shell")
