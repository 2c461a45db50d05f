#pragma once

#include <QIcon>

namespace orvel::host {

// The program's icon (window, tray), painted at the sizes the desktop asks for when it asks.
QIcon appIcon();

}  // namespace orvel::host
