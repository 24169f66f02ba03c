#pragma once
// What talvex-calc payrun hands out for a stored month: the payslips and the tax client's sheet.
// Each is one function the payrun command's dispatch calls with its options.
#include <vector>

#include "cli/Command.h"
#include "ledger/Ledger.h"
#include "payrun/Payslip.h"

namespace cli {

// payrun taxsheet --month M --output F.xlsx|F.csv
int PayrunTaxsheet(const Options& options);
// payrun slips --month M --output F.pdf|F.xlsx
int PayrunSlips(const Options& options);

// The month's payslips, one per person in the wage list's order, from what `payrun run` stored.
// Throws std::runtime_error when the month was not run.
std::vector<payrun::Payslip> StoredSlips(const ledger::Ledger& book, ledger::YearMonth month);

} // namespace cli
