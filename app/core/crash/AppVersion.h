#pragma once

#include <QString>

namespace orvel {

// The program's version and build number ("1.0.0+1"), set when the build is configured
// (the project's version and ORVEL_BUILD_NUMBER).
QString buildAppVersion();

}  // namespace orvel
