#pragma once

#include "data/crypto/CryptoModule.h"

namespace orvel::data {

// The crypto module's functions, the module loaded from the program's folder at the first call (from
// any thread). Throws std::runtime_error, every time, when the module is missing or of another version.
const OrvelCryptoFunctions& cryptoFunctions();

}  // namespace orvel::data
