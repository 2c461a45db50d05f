#pragma once

#include <QLoggingCategory>

// The assistant area's one logging category (the organiser included).
Q_DECLARE_LOGGING_CATEGORY(lcAssistant)
