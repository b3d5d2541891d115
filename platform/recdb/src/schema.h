#pragma once
// Creates the tables of a new database and upgrades an older one, one
// version step at a time, each step and its version number in one
// transaction.
#include <sqlite3.h>

#include <string>

#include "vexor/recdb/recdb_error.h"

namespace vexrecdb {

struct SchemaResult {
  RecdbError error = RecdbError::kNone;
  std::string text;
};

SchemaResult PrepareSchema(sqlite3* db);

}  // namespace vexrecdb
