/*
 * Supplies the schema's propagation rules when the options bring none, before the database member
 * is constructed.
 */
#include "data/store/AppDatabase.h"

namespace orvel::data {

AppDatabase::AppDatabase(DatabaseOptions options)
    : database_([&] {
          if (options.propagation.empty()) options.propagation = schema::propagationRules();
          return std::move(options);
      }()) {}

}  // namespace orvel::data
