#pragma once
// The SQLite connection's own handle, for a test that speaks to the file directly (an upgrade
// step of its own), and what the file's connections share with the report's workers (YearScan).
// The store's callers never need it: they go through store/Sql.h.
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "store/Sql.h"

namespace ledger::sql {

// The handle of an SQLite file's connection; null for any other.
sqlite3* SqliteHandle(Connection* db);

// Why a call on an SQLite file failed, naming the ledger: "已损坏（…）" for a page SQLite's own
// checks refused, else `what` ("无法读取") and SQLite's message.
std::string FailureText(sqlite3* db, const std::filesystem::path& path, std::string_view what);
// Nothing reads the whole file on opening (a command's time would grow with every employer's
// data): each page is checked as it is read instead, and a damaged one refused before it is used.
void CheckPagesAsRead(sqlite3* db);

} // namespace ledger::sql
