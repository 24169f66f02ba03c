#pragma once
// What talvex-calc payrun hands out for a stored month: the payslips and the tax client's sheet.
// Each is one function the payrun command's dispatch calls with its options.
#include "cli/Command.h"

namespace cli {

// payrun taxsheet --month M --output F.xlsx|F.csv
int PayrunTaxsheet(const Options& options);
// payrun slips --month M --output F.pdf|F.xlsx
int PayrunSlips(const Options& options);
// payrun accounts [--set FILE] [--chart small|enterprise]
int PayrunAccounts(const Options& options);
// payrun vouchers --month M [--date D] [--first-number N] [--format F] [--layout FILE] [--output F]
int PayrunVouchers(const Options& options);
// payrun bank --month M [--format F] [--layout FILE] [--output F] [--allow-non-card]
int PayrunBank(const Options& options);

} // namespace cli
