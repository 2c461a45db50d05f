#include "CommandLine.h"

namespace orvel::host {

QStringList commandLineArgumentsUtf8(const QStringList& processArguments) {
    QStringList out = processArguments;
    if (!out.isEmpty()) out.removeFirst();
    // An item that does not survive a UTF-8 round trip (a lone surrogate) reaches the application empty.
    for (QString& item : out) {
        const QByteArray utf8 = item.toUtf8();
        if (QString::fromUtf8(utf8) != item) item.clear();
    }
    return out;
}

bool startsMinimized(const QStringList& arguments) { return arguments.contains(QStringLiteral("--minimized")); }

}  // namespace orvel::host
