#pragma once

#include "data/db/DbErrors.h"

namespace orvel::data {

// A database file exists but its key is not in the secure store; the file is left as it is.
class MissingKeyError : public DbStateError {
public:
    using DbStateError::DbStateError;
};

// The folder of the database files is missing and cannot be created, or cannot be written.
class DataFolderError : public DbStateError {
public:
    using DbStateError::DbStateError;
};

}  // namespace orvel::data
