#pragma once

#include <QString>
#include <QStringList>

namespace orvel {

inline constexpr int kMaxPendingFiles = 20;
inline constexpr int kMaxHostPaths = 20;

// The pending list after adding `paths`: the current list followed by them, cut to its first 20.
QStringList appendPendingFiles(const QStringList& current, const QStringList& paths);

// A drop split into model files (lower-cased name ending ".gguf") and the rest, each in order.
struct DropSplit {
    QStringList others;
    QStringList models;
};
DropSplit splitDrop(const QStringList& paths);

}  // namespace orvel
