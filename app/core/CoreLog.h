#pragma once

#include <QLoggingCategory>

// Async helpers, storage, providers, settings, crash capture and the host channels.
Q_DECLARE_LOGGING_CATEGORY(lcCore)
