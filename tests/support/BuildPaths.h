#pragma once

// Files of the build, given to the tests relative to the test program's folder so that the compiled
// objects do not depend on where the tree is checked out.

#include <QCoreApplication>
#include <QDir>
#include <QString>

namespace orvel::test {

inline QString besideTestProgram(const char* relative) {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QString::fromUtf8(relative));
}

}  // namespace orvel::test
