/*
 * List rules for incoming files, free of any state.
 */
#include "core/host/DropRules.h"

namespace orvel {

QStringList appendPendingFiles(const QStringList& current, const QStringList& paths) {
    // The current list is cut too. With 18 pending and 5 new paths, the first 2 are added and 3
    // are dropped; duplicates are kept.
    QStringList next = current.mid(0, kMaxPendingFiles);
    for (const QString& path : paths) {
        if (next.size() >= kMaxPendingFiles) break;
        next.append(path);
    }
    return next;
}

DropSplit splitDrop(const QStringList& paths) {
    DropSplit split;
    for (const QString& path : paths)
        (path.toLower().endsWith(QLatin1String(".gguf")) ? split.models : split.others).append(path);
    return split;
}

}  // namespace orvel
