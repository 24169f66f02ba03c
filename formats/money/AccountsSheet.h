#pragma once
// An employer's accounts as a sheet: rows of 用途, 部门, 科目代码, 科目名称 read from a CSV or XLSX
// file (and written back, so that a shipped chart can be saved, edited and given again), and
// the shipped charts' file read.
#include <filesystem>
#include <string>
#include <vector>

#include "core/TableText.h"
#include "formats/Sheet.h"
#include "payroll/Accounts.h"

namespace payrun {

inline constexpr const char* kAccountHeadings[] = {"用途", "部门", "科目代码", "科目名称"};

struct AccountsRead {
    Accounts accounts;
    // Why rows are refused, each naming its cell ("第 3 行第 1 列（A3）：…"); the accounts are not
    // to be used when there is any.
    std::vector<std::string> problems;
};

// The rows under the first row holding 用途, 科目代码 and 科目名称 (部门 may be left out: every row
// is then the default); empty rows skipped. Throws ledger::SheetError when there is no such row.
AccountsRead ReadAccounts(const ledger::Sheet& sheet);
// ReadSheet, then ReadAccounts. Throws ledger::SheetError.
AccountsRead ReadAccountsFile(const std::filesystem::path& file);

// The headings, then a row per account in the order given.
TableCells AccountsCells(const Accounts& accounts);

// The charts' file (account-charts.json) read. Throws LayoutError naming the file.
std::vector<AccountChart> ReadAccountChartsFile(const std::filesystem::path& file);

} // namespace payrun
