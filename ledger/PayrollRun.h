#pragma once
// The payroll run: a month's wage list (工资表) in, each person's contributions by the city's
// rules of that month worked out in exact cents, and the month stored in the ledger with the tax
// sheet's rows it gives, so the ledger computes the tax by its one cumulative rule. Read back,
// a person's run has every figure a payslip, the tax client's sheet or a report needs.
//
//   payrun::ContributionRules rules = payrun::LoadRules({});
//   ledger::ImportResult r = payrun::RunPayroll(book, {2025, 7}, rules, "2025-07.xlsx");
//   payrun::RunMonth run = payrun::ReadRun(book, {2025, 7});
//   for (const payrun::RunPerson& p : run.people) ... p.name, p.net
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ledger/Ledger.h"
#include "payroll/ContributionRules.h"
#include "payroll/RunLine.h"

namespace payrun {

// Why `name` cannot be a pay item's, or nothing: what the ledger refuses (PayItemNameProblem),
// or a heading of the run's own figures (应发合计, 个人所得税, 实发工资, 养老保险(个人) ...), which
// the report, the slips and the window would show twice, one of them not the item.
std::optional<std::string> PayItemProblem(std::string_view name);
// Replaces the employer's pay items (Ledger::SetPayItems); throws ledger::LedgerError, the items
// as they were, for a name PayItemProblem refuses.
void SetPayItems(ledger::Ledger& book, const std::vector<ledger::PayItem>& items);

// A pay items file (columns 项目 and 类型, CSV or XLSX as the ledger reads sheets): the items in
// its order, or every bad row. Throws ledger::SheetError for a file that cannot be read as a
// sheet, has no heading row, or nothing below it.
struct PayItemsFile {
    std::vector<ledger::PayItem> items;
    std::vector<ledger::BadRow> bad;
};
PayItemsFile ReadPayItems(const std::filesystem::path& path);

// Why `rate` does not fit the employer's housing-fund rate in `city` today, or nothing: outside
// the range of the city's newest period. A city without housing-fund rules takes any rate. (A
// run checks the rate against its month's period.)
std::optional<std::string> HousingFundRateProblem(const ContributionRules& rules, std::string_view city,
                                                  Rate rate);

// Runs the month for the chosen employer of `book`: reads the wage list with the employer's pay
// items, works out each person's figures with its city and housing-fund rate (ComputeRun), and
// stores them (Ledger::StoreRun). Refused, the ledger as it was, for a pay item PayItemProblem refuses, a
// list that cannot be read, a heading that is neither a known column nor a pay item, bad rows,
// or a month the city's rules cannot compute. The results' warnings say when the city's figures may be out of date.
ledger::ImportResult RunPayroll(ledger::Ledger& book, ledger::YearMonth month, const ContributionRules& rules,
                                const std::filesystem::path& sheet,
                                const ledger::ImportOptions& options = {});

// Throws ledger::LedgerError when the month is not in the ledger or came from a tax sheet.
RunMonth ReadRun(const ledger::Ledger& book, ledger::YearMonth month);
// The same from the month's stored run and its report, read already (the window has both). Each
// line takes its tax from the report's row of the same 证件号码.
RunMonth ReadRun(const ledger::Ledger& book, ledger::StoredRun stored, const ledger::MonthReport& report);

} // namespace payrun
