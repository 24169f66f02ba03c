#pragma once
// The upgrades' steps kept apart from the schema's checks (Schema.cpp lists them in turn).
#include <filesystem>

#include "store/Sql.h"

namespace ledger::schema {

// Version 6: a run's pay items as rows of their own (run_items), one a position, rather than
// tab-separated text in its month's row.
void ToVersion6(sql::Connection* db, const std::filesystem::path& path);
// Version 7: a run's line with its 部门 and bank account, and an employer's accounts for the
// payroll vouchers (account_rows, account_settings).
void ToVersion7(sql::Connection* db, const std::filesystem::path& path);

} // namespace ledger::schema
