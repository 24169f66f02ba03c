#pragma once
// A run's month as a report: per person every item, the gross, the bases, every fund's two
// shares, 专项扣除, the tax, 税后扣款, the net pay and the employer's cost, and a 合计 row; as
// tab-separated text, CSV, JSON or XLSX.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/TableText.h"
#include "payroll/RunLine.h"

namespace payrun {

enum class RunReportFormat { kText, kCsv, kJson, kXlsx };

// A column of the run's report: a person's text, or an amount. The one list every writer and the
// ledger window use.
struct RunColumn {
    std::string heading;
    std::function<std::string(const RunPerson&)> text; // a person's text
    std::function<Cents(const RunPerson&)> money; // else an amount
    bool employerShare = false; // a fund's employer side (the window leaves those out)
};
// The person columns, the items, and the figures, in the report's order.
std::vector<RunColumn> RunColumns(const RunMonth& run);

// A heading row, a row per person and the 合计 row; money with two decimals.
TableCells RunReportCells(const RunMonth& run);
// {"month", "company", "people": [{"id_number", "name", "items": {NAME: money}, "gross",
// "contribution_base", "housing_fund_base", "employee": {FUND: money}, "employer": {FUND: money},
// "special_deduction", "tax", "after_tax_deductions", "net", "employer_cost"}], "totals": {the
// same money keys}}; money as text with two decimals, funds by the rules file's keys.
std::string RunReportJson(const RunMonth& run);
// Text, CSV or JSON as a string (kXlsx gives the text).
std::string RunReportString(const RunMonth& run, RunReportFormat format);
// Writes the report to `path`; gives the number of amounts XLSX wrote as text (past what a
// spreadsheet's number holds to the cent). Throws std::runtime_error when it cannot be written.
std::size_t WriteRunReport(const RunMonth& run, RunReportFormat format, const std::filesystem::path& path);

} // namespace payrun
