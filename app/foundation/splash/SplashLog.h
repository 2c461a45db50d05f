/*
 * Declares the splash and onboarding logging categories inside the namespace.
 */
#pragma once

#include <QLoggingCategory>

namespace orvel {
Q_DECLARE_LOGGING_CATEGORY(lcSplash)
Q_DECLARE_LOGGING_CATEGORY(lcOnboarding)
}  // namespace orvel
