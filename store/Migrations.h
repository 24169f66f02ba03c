#pragma once
// The upgrades' steps kept apart from the schema's checks (Schema.cpp lists them in turn).
#include <filesystem>

#include "store/Sql.h"

namespace ledger::schema {

// Version 6: a run's pay items as rows of their own (run_items), one a position, rather than
// tab-separated text in its month's row.
void ToVersion6(sql::Connection* db, const std::filesystem::path& path);

// Version 7: on a server, the rows' checks against their employers and people counted over a
// statement's rows at once (a file's ledger is as it was).
void ToVersion7(sql::Connection* db, const std::filesystem::path& path);

// Version 8: the one-off incomes' rows (lump_rows): a severance, an early retirement's lump sum and
// a listed company's equity, each row with its sheet's kind.
void ToVersion8(sql::Connection* db, const std::filesystem::path& path);

// Version 9: a run's line with its 部门 and bank account, and an employer's accounts for the
// payroll vouchers (account_rows, account_settings).
void ToVersion9(sql::Connection* db, const std::filesystem::path& path);

} // namespace ledger::schema
