#pragma once
// A run month's payslips: gathered from the run the ledger stored, and written where an output
// may go, as a PDF to cut apart or XLSX strips. The command line's payrun slips and the window's
// 工资条… and 打印工资条… take them here.
//
//   const std::vector<payrun::Payslip> slips = ledger::MonthSlips(book, {2025, 7});
//   const std::vector<std::string> undrawn = ledger::SaveSlips(book, slips, path, shown);
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/Ledger.h"
#include "payroll/Payslip.h"

namespace ledger {

// The month's payslips, one a person in the wage list's order. Throws LedgerError for a month
// that is not in the ledger or came from a tax sheet rather than a run.
std::vector<payrun::Payslip> MonthSlips(const Ledger& book, YearMonth month);

// Writes `slips` to `path` (.pdf or .xlsx): the people whose names the PDF could not draw (no
// font here has a character of theirs). Throws OwnFileError (the file named `shown`, as 工资条)
// before anything is written, and what payrun::WriteSlips throws.
std::vector<std::string> SaveSlips(const Ledger& book, const std::vector<payrun::Payslip>& slips,
                                   const std::filesystem::path& path, std::string_view shown);

// The month's slips written to `path`, the guard before the run is read.
std::vector<std::string> SaveMonthSlips(const Ledger& book, YearMonth month,
                                        const std::filesystem::path& path, std::string_view shown);

} // namespace ledger
