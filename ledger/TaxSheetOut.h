#pragma once
// A month of the ledger as the tax client's 正常工资薪金所得 sheet, written where an output may go.
// The command line's payrun taxsheet and the window's 申报表… both write it here.
//
//   if (!ledger::IsTaxSheetFile(path)) refuse();
//   const std::size_t flagged = ledger::WriteMonthTaxSheet(book, {2025, 7}, path, shown);
#include <cstddef>
#include <filesystem>
#include <string_view>

#include "ledger/Ledger.h"

namespace ledger {

// Whether the sheet can be written as `path`: its extension .xlsx or .csv, in any case.
bool IsTaxSheetFile(const std::filesystem::path& path);

// Writes the month's rows to `path` (.xlsx or .csv) with each row's 备注, and returns how many
// of them are flagged 适用6万元减除 or 本年首次取得工资, which the template has no column for.
// Throws OwnFileError (the file named `shown`, as 申报表) before anything is read, LedgerError
// for a month the ledger does not hold, and the writer's std::runtime_error.
std::size_t WriteMonthTaxSheet(const Ledger& book, YearMonth month, const std::filesystem::path& path,
                               std::string_view shown);

} // namespace ledger
