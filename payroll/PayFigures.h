#pragma once
// A stored pay row and a year's opening figures as the one cumulative rule reads them: which of
// the sheet's amounts are the four shares, which are given for the year so far, and which way
// the basic deduction grows. The report and a person's year both read their rows through here.
#include <array>

#include "core/CumulativeRule.h"
#include "payroll/PayRow.h"

namespace ledger {

iit::MonthFigures PayFigures(int month, const std::array<Cents, kPayAmountCount>& amounts, bool lowIncome,
                             bool firstWages);

iit::OpeningFigures OpeningFiguresOf(const std::array<Cents, kOpeningFigureCount>& figures);

} // namespace ledger
