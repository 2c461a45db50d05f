#pragma once

#include <QStringList>

namespace orvel::host {

// The process arguments after the program path, as the application receives them.
QStringList commandLineArgumentsUtf8(const QStringList& processArguments);
// True when "--minimized" is given anywhere.
bool startsMinimized(const QStringList& arguments);

}  // namespace orvel::host
