/*
 * Defines the single logging category of the media area.
 */
#include "media/MediaLog.h"

namespace orvel::media {

Q_LOGGING_CATEGORY(lcMedia, "orvel.media")

}  // namespace orvel::media
