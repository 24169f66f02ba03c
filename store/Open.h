#pragma once
// Opening a ledger where it lives: a file, or a database on a server (postgresql://…, through the
// PostgreSQL module), its schema made, checked or upgraded (Schema.h, Postgres.h).
#include <filesystem>
#include <memory>
#include <span>

#include "store/Sql.h"
#include "store/Store.h"

namespace ledger::sql {

struct OpenedLedger {
    std::filesystem::path shown; // the file, or the URI without its password
    std::unique_ptr<Connection> db;
};

// The ledger at `where`. A file is made (0600, and its folder) for kCreate when there is none; a
// server's database gets its schema only from InitLedger. Throws LedgerError as Ledger::Open says.
OpenedLedger OpenLedger(const std::filesystem::path& where, OpenMode mode,
                        std::span<const Migration> migrations);

// A new ledger: the schema in an empty server database, or a new file. Refuses a database
// holding other tables, and a ledger that is there already.
OpenedLedger InitLedger(const std::filesystem::path& where);

} // namespace ledger::sql
