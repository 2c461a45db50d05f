/*
 * Declares the media area's logging category inside its namespace.
 */
#pragma once

#include <QLoggingCategory>

namespace orvel::media {

Q_DECLARE_LOGGING_CATEGORY(lcMedia)

}  // namespace orvel::media
