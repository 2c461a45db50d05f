#pragma once

#include <QIcon>

namespace orvel::host {

// The program's icon (window, tray), drawn at the sizes the desktop asks for.
QIcon appIcon();

}  // namespace orvel::host
