// The month's incomes beside the client's export: read, checked, compared.
#include "ledger/ReconcileMonth.h"

#include "formats/Sheet.h"
#include "ledger/MonthIncomes.h"

namespace ledger {

MonthReconciliation ReconcileMonth(const Ledger& book, YearMonth month,
                                   const std::filesystem::path& exportFile)
{
    const std::vector<LedgerIncome> ours = MonthIncomes(book, month);
    ClientReturn theirs = ParseClientReturn(ReadSheet(exportFile), month);
    MonthReconciliation outcome;
    if (!theirs.bad.empty())
        outcome.bad = std::move(theirs.bad);
    else
        outcome.result = Reconcile(ours, theirs);
    return outcome;
}

} // namespace ledger
