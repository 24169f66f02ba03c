#pragma once
// The SQLite connection's own handle, for a test that speaks to the file directly (an upgrade
// step of its own). The store's callers never need it: they go through store/Sql.h.
#include <sqlite3.h>

#include "store/Sql.h"

namespace ledger::sql {

// The handle of an SQLite file's connection; null for any other.
sqlite3* SqliteHandle(Connection* db);

} // namespace ledger::sql
