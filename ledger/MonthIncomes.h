#pragma once
// What a month of the ledger files with the tax client, gathered from each of its sheets: the
// incomes the reconciliation compares, and the people paid. Each kind of income is one source
// here; a new sheet of the month adds its records to both.
#include <vector>

#include "ledger/Ledger.h"
#include "formats/Reconcile.h"

namespace ledger {

// Every income of the month, source by source (the wage sheet's first). Throws LedgerError when
// the month is not in the ledger.
std::vector<LedgerIncome> MonthIncomes(const Ledger& book, YearMonth month);

// Everyone with a row in one of the month's sheets, in the sheets' order (a person may be there
// more than once); empty when the ledger does not hold the month.
std::vector<Person> PaidInMonth(const Ledger& book, YearMonth month);

} // namespace ledger
