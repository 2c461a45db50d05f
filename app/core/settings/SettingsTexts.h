/*
 * Holds one message, in Russian and English, saying that a setting was not saved and will revert
 * after a restart.
 */
#pragma once

#include "core/text/TextTypes.h"

namespace orvel::settings_text {

inline constexpr TextPair notSaved{
    u"Не получилось сохранить настройку на этом компьютере: после перезапуска вернётся прежняя.",
    u"Couldn't save the setting on this computer: it will be back to the old one after a restart."};

}  // namespace orvel::settings_text
