#pragma once
// A month checked against the tax client's export of what was declared for it, person by person
// and income by income: the command line's roster reconcile and the window's 核对申报结果… both
// ask here, and each shows the outcome its own way.
//
//   const ledger::MonthReconciliation r = ledger::ReconcileMonth(book, {2025, 7}, "导出.xlsx");
//   if (!r.bad.empty()) listBadRows(r.bad); else show(r.result);
#include <cstddef>
#include <filesystem>
#include <vector>

#include "formats/Reconcile.h"
#include "ledger/Ledger.h"

namespace ledger {

struct MonthReconciliation {
    // The export's rows that cannot be checked; while there are any, nothing was compared.
    std::vector<BadRow> bad;
    Reconciliation result;
    // How many of the month's incomes need looking at (all but those that match).
    std::size_t ToLook() const
    {
        return result.people.size() - result.counts[static_cast<std::size_t>(ReconcileStatus::kMatch)];
    }
};

// Reads `exportFile` (XLSX, XLS or CSV) as the client's export of `month` and compares it with the
// month's incomes in the ledger (MonthIncomes). Throws LedgerError when the ledger does not hold
// the month (before the file is read), SheetError for a file that cannot be read as a sheet.
MonthReconciliation ReconcileMonth(const Ledger& book, YearMonth month,
                                   const std::filesystem::path& exportFile);

} // namespace ledger
