#pragma once

#include <QString>

namespace orvel {

// The data folder and its files belong to the user alone: folders 0700, files 0600.

// Creates `path` (and its parents) when missing and limits it to its owner. False when it cannot be
// created; a folder whose mode cannot be changed is still used.
bool ensurePrivateDirectory(const QString& path);

// Limits every plain file directly in `path` to its owner (0600), and reports the ones it cannot.
void restrictFilesToOwner(const QString& path);

// Limits an existing file to its owner (read and write). False when the mode cannot be changed.
bool restrictToOwner(const QString& path);

}  // namespace orvel
