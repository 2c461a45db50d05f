#pragma once

#include <QDateTime>
#include <QString>

namespace orvel::data {

// Moves a database file that cannot be opened out of the way, never deleting it: "<name>.db"
// becomes "<name>-damaged-<UTC time>.db" (with "-2", "-3"... when taken), and its "-wal", "-shm"
// and "-journal" files follow under the new name. Returns the new path; throws DataFolderError
// when the file cannot be renamed. A missing file is nothing to move: an empty result.
QString setDatabaseAside(const QString& path, const QDateTime& now);

}  // namespace orvel::data
