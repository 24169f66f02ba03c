#pragma once
// The tax client's staff list (人员信息) beside the ledger's months: who joined (paid, not on the
// list), who may have left (on it, employed, unpaid for two months), the rows whose dates the
// client or the month's pay contradicts; and the client's 人员信息采集 import sheet for the
// joiners. The command line's roster staff asks here.
//
//   const ledger::StaffCheck check = ledger::CheckStaff(book, {2025, 7}, "人员信息.xlsx");
//   if (check.bad.empty()) ledger::SaveJoinersSheet(book, {2025, 7}, check.changes.joiners, out, shown);
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "formats/StaffList.h"
#include "ledger/Ledger.h"

namespace ledger {

struct StaffCheck {
    // The list's rows that cannot be read; while there are any, nothing was checked.
    std::vector<BadRow> bad;
    // The month before, and false when the ledger does not hold it (or it is before year 1000):
    // then no one can be seen unpaid for two months, and no leavers are listed.
    YearMonth monthBefore;
    bool monthBeforeHeld = true;
    StaffChanges changes;
};

// Checks `listFile` (XLSX, XLS or CSV) against who was paid in `month` and the month before.
// Throws LedgerError "账本 <path> 没有 <month> 月的数据" when the ledger does not hold the month
// (before the list is read), SheetError for a file that cannot be read as a sheet.
StaffCheck CheckStaff(const Ledger& book, YearMonth month, const std::filesystem::path& listFile);

// Writes the 人员信息采集 sheet for `joiners` to `path` (XLSX), each dated from the first month
// the ledger paid them. Throws OwnFileError (the file named `shown`, as 人员信息采集表) before
// anything is written, and the writer's std::runtime_error.
void SaveJoinersSheet(const Ledger& book, YearMonth month, std::span<const Person> joiners,
                      const std::filesystem::path& path, std::string_view shown);

} // namespace ledger
