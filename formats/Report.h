#pragma once
// The writers of a month's withholding (payroll/MonthReport.h): CSV (UTF-8 with a byte-order
// mark), XLSX, JSON and tab-separated text for a terminal.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Money.h"
#include "core/TableText.h"
#include "core/WithholdingColumns.h"
#include "formats/IncomeSheets.h"
#include "payroll/MonthReport.h"
#include "payroll/YearMonth.h"

namespace ledger {

using iit::Cents;

// A column of the report: one of the person's own (text), or a figure of the withholding
// column table, which gives its heading, key and look.
struct ReportColumn {
    std::string_view heading;
    std::string ReportRow::*text = nullptr; // a person's column
    const iit::WithholdingColumn* figure = nullptr; // else the figure's column

    bool IsText() const { return text != nullptr; }
};

// The report's columns in their order, the one list every writer and the ledger window use.
std::span<const ReportColumn> ReportColumns();
// A cell as the text writers have it: money with two decimals (grouped by thousands with
// `thousands`, as a window shows it), the rate with "%"; the 合计 row (`total`) leaves a figure
// that sums to nothing (the rate, the quick deduction) empty.
std::string ReportCellText(const ReportColumn& column, const ReportRow& row, bool total,
                           bool thousands = false);

enum class ReportFormat { kText, kCsv, kJson, kXlsx };

// A table of the report beside the wages' (the bonus, the labour payments): typed cells, so that
// each writer shows them its own way.
enum class SectionCell { kText, kMoney, kRate };
struct SectionColumn {
    std::string_view heading;
    SectionCell type = SectionCell::kText;
};
struct SectionValue {
    std::string text; // a text cell's
    std::int64_t value = 0; // money in cents, a rate in whole percent
    bool empty = false; // the 合计 row's rate and quick deduction
};
struct ReportSection {
    std::string_view title; // the sheet's name: 全年一次性奖金收入, 劳务报酬所得
    std::span<const SectionColumn> columns;
    std::vector<std::vector<SectionValue>> rows; // the last one the 合计 row
};
// The month's sections, the bonus's, the labour's and then each one-off income's kind, each when
// the month has the sheet.
std::vector<ReportSection> ReportSections(const MonthReport& report);
// A section's cell as text and CSV show it: money with two decimals, the rate with "%".
std::string SectionCellText(const SectionColumn& column, const SectionValue& value);

// The table: a header row, a row per person and the 合计 row, money with two decimals.
TableCells ReportCells(const MonthReport& report);
std::string ReportText(const MonthReport& report); // tab-separated, for a terminal
std::string ReportCsv(const MonthReport& report); // as TableCsv writes it
// {"month": "YYYY-MM", "people": [{"id_type", "id_number", "name", "income", ...}], "total_tax",
//  "bonus": [{"id_number", "name", "bonus", "exempt", "tax"}], "labour": [{"id_number", "name",
//  "kind", "income", "income_amount", "tax"}], "bonus_tax", "labour_tax", "month_tax"}; a month
//  with one-off incomes has "lumps": [{"id_number", "name", "kind", "income", "exempt", "tax"}] and
//  "lump_tax" too, before "month_tax".
std::string ReportJson(const MonthReport& report);
// The report in a text format as one of the three above gives it (kXlsx, a file only, gives text).
std::string ReportString(const MonthReport& report, ReportFormat format);
// Writes the report to `path` in that format (XLSX: one sheet, money as numbers shown with two
// decimals, or as text where an amount has more digits than a spreadsheet's number keeps). Gives
// the number of amounts written as text. Throws std::runtime_error when the file cannot be written.
std::size_t WriteReport(const MonthReport& report, ReportFormat format, const std::filesystem::path& path);

} // namespace ledger
