/*
 * Defines the logging category that filter rules address as "orvel.assistant".
 */
#include "assistant/AssistantLog.h"

Q_LOGGING_CATEGORY(lcAssistant, "orvel.assistant")
