/*
 * Takes the process's resident memory from procfs, alone or while an empty window is up.
 */
#include "EmptyWindowFloor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QQuickWindow>
#include <malloc.h>

namespace orvel::bench {

double residentMiB() {
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    // The kernel reports kB, so "VmRSS: 20480 kB" gives 20.0; 0 means no figure.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

double emptyWindowResidentMiB(int width, int height) {
    QQuickWindow empty;
    empty.resize(width, height);
    empty.show();
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Measured before `empty` goes out of scope, so the window still counts.
    return residentMiB();
}

}  // namespace orvel::bench
