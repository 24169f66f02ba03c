// The month's sources of incomes and of people paid.
#include "ledger/MonthIncomes.h"

namespace ledger {

std::vector<LedgerIncome> MonthIncomes(const Ledger& book, YearMonth month)
{
    const MonthReport report = book.Report(month);
    return WageIncomes(report, book.MonthSheet(month));
}

std::vector<Person> PaidInMonth(const Ledger& book, YearMonth month)
{
    std::vector<Person> paid;
    for (PayRow& row : book.MonthSheet(month))
        paid.push_back(std::move(static_cast<Person&>(row)));
    return paid;
}

} // namespace ledger
