#pragma once

#include <QString>
#include <QtGlobal>

namespace orvel {

// The system the program runs on, as devices and crash records name it.
inline QString platformId() {
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#else
    return QStringLiteral("linux");
#endif
}

// The device name this installation gives itself: "Orvel Linux" and the like.
inline QString platformDeviceName() {
#if defined(Q_OS_WIN)
    return QStringLiteral("Orvel Windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("Orvel macOS");
#else
    return QStringLiteral("Orvel Linux");
#endif
}

}  // namespace orvel
