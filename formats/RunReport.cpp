// The run's report in its four forms, from one list of columns.
#include "formats/RunReport.h"

#include <functional>
#include <stdexcept>

#include "formats/OutputFile.h"
#include "formats/Report.h"
#include "formats/XlsxSheet.h"

namespace payrun {

namespace {

using money::FormatMoney;

using Column = RunColumn;

} // namespace

// Each column sets one of its two accessors and leaves the other null, and the writers tell text
// from money by testing `text`. The order of the pushes is the order of the report. The accessors
// for items and funds index a person's vectors by position in this run's lists, so use the columns
// only with people of the same run, whose vectors are at least as long as those lists.
std::vector<RunColumn> RunColumns(const RunMonth& run)
{
    std::vector<Column> columns = {
        {"工号", [](const RunPerson& p) { return p.employeeNumber; }, nullptr},
        {"姓名", [](const RunPerson& p) { return p.name; }, nullptr},
        {"证件类型", [](const RunPerson& p) { return p.idType; }, nullptr},
        {"证件号码", [](const RunPerson& p) { return p.idNumber; }, nullptr},
    };
    // The index is captured by value: the accessor runs long after the loop variable is gone.
    for (std::size_t i = 0; i < run.items.size(); ++i)
        columns.push_back({run.items[i].name, nullptr, [i](const RunPerson& p) { return p.items[i]; }});
    const auto amount = [&](std::string heading, Cents RunPerson::*member) {
        columns.push_back({std::move(heading), nullptr, [member](const RunPerson& p) { return p.*member; }});
    };
    amount("应发合计", &RunPerson::gross);
    amount("缴费基数", &RunPerson::contributionBase);
    amount("公积金基数", &RunPerson::housingFundBase);
    for (std::size_t f = 0; f < run.funds.size(); ++f) {
        const std::string name(FundName(run.funds[f]));
        columns.push_back({name + "(个人)", nullptr, [f](const RunPerson& p) { return p.employee[f]; }});
        // The trailing true sets employerShare, by which a reader of the list can leave this
        // column out.
        columns.push_back(
            {name + "(单位)", nullptr, [f](const RunPerson& p) { return p.employer[f]; }, true});
    }
    amount("专项扣除", &RunPerson::specialDeduction);
    // The test is on the total and not on a person, so the header and each row of one report agree
    // on whether the column is there.
    if (run.total.annuity != 0) // taken from the net: shown where anyone has it
        amount("企业(职业)年金", &RunPerson::annuity);
    amount("个人所得税", &RunPerson::tax);
    amount("税后扣款", &RunPerson::afterTaxDeductions);
    amount("实发工资", &RunPerson::net);
    amount("单位成本", &RunPerson::employerCost);
    return columns;
}

namespace {

// One row by the shared column list. For CSV only the text cells pass through SpreadsheetText;
// amounts go out as plain numbers.
std::vector<std::string> Line(const std::vector<Column>& columns, const RunPerson& p, bool csv)
{
    std::vector<std::string> line;
    line.reserve(columns.size());
    for (const Column& c : columns)
        line.push_back(c.text ? (csv ? SpreadsheetText(c.text(p)) : c.text(p)) : FormatMoney(c.money(p)));
    return line;
}

TableCells Cells(const RunMonth& run, bool csv)
{
    const std::vector<Column> columns = RunColumns(run);
    TableCells cells;
    // Two more than the people: the heading row and the 合计 row.
    cells.reserve(run.people.size() + 2);
    std::vector<std::string>& header = cells.emplace_back();
    // A pay item's name heads a column: a spreadsheet would run "=HYPERLINK(…)" there as well.
    for (const Column& c : columns)
        header.push_back(csv ? SpreadsheetText(c.heading) : c.heading);
    for (const RunPerson& p : run.people)
        cells.push_back(Line(columns, p, csv));
    // The total is itself a RunPerson and goes through the same accessors, so its item and fund
    // vectors need the same lengths as a person's.
    cells.push_back(Line(columns, run.total, csv));
    return cells;
}

std::string Money(Cents c) { return JsonString(FormatMoney(c)); }

// {"pension": "1.00", ...} or {"工资": "1.00", ...}.
template <class Key> std::string Object(const std::vector<Key>& keys, const std::vector<Cents>& values, Key)
{
    std::string out = "{";
    // Keys and values are paired by position, so `values` must have at least as many entries as
    // `keys`. With no keys the result is "{}".
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i != 0)
            out += ", ";
        // Chosen at compile time: the branch not taken is not instantiated, so FundKey is never
        // asked to take a pay item, nor a fund to have a name.
        if constexpr (std::is_same_v<Key, Fund>)
            out += JsonString(FundKey(keys[i]));
        else
            out += JsonString(keys[i].name);
        out += ": " + Money(values[i]);
    }
    return out + "}";
}

// The members come without braces, so that a person's object can put them after the id and name
// while "totals" wraps them alone. Both therefore have the same money keys in the same order.
std::string MoneyMembers(const RunMonth& run, const RunPerson& p)
{
    return "\"items\": " + Object(run.items, p.items, ledger::PayItem{}) + ", \"gross\": " + Money(p.gross) +
        ", \"contribution_base\": " + Money(p.contributionBase) +
        ", \"housing_fund_base\": " + Money(p.housingFundBase) +
        ", \"employee\": " + Object(run.funds, p.employee, Fund{}) +
        ", \"employer\": " + Object(run.funds, p.employer, Fund{}) +
        ", \"special_deduction\": " + Money(p.specialDeduction) + ", \"tax\": " + Money(p.tax) +
        ", \"after_tax_deductions\": " + Money(p.afterTaxDeductions) + ", \"net\": " + Money(p.net) +
        ", \"employer_cost\": " + Money(p.employerCost);
}

} // namespace

TableCells RunReportCells(const RunMonth& run) { return Cells(run, false); }

std::string RunReportJson(const RunMonth& run)
{
    std::string out = "{\"month\": " + JsonString(ledger::YearMonthText(run.month)) +
        ", \"company\": " + JsonString(run.company.taxId) + ", \"people\": [";
    for (std::size_t i = 0; i < run.people.size(); ++i) {
        const RunPerson& p = run.people[i];
        // The comma goes before each person but the first, which leaves "[]" for a run without
        // people.
        out += i == 0 ? "{" : ", {";
        out += "\"id_number\": " + JsonString(p.idNumber) + ", \"name\": " + JsonString(p.name) + ", " +
            MoneyMembers(run, p) + "}";
    }
    out += "], \"totals\": {" + MoneyMembers(run, run.total) + "}}\n";
    return out;
}

std::string RunReportString(const RunMonth& run, RunReportFormat format)
{
    switch (format) {
    case RunReportFormat::kCsv:
        // CSV alone asks for guarded text cells; the terminal's text below shows them as they are.
        return TableCsv(Cells(run, true));
    case RunReportFormat::kJson:
        return RunReportJson(run);
    case RunReportFormat::kText:
    case RunReportFormat::kXlsx:
        break;
    }
    return TableTsv(Cells(run, false));
}

std::size_t WriteRunReport(const RunMonth& run, RunReportFormat format, const std::filesystem::path& path)
{
    if (format == RunReportFormat::kXlsx) {
        // The workbook is built from the columns directly and not from the text cells, so that
        // amounts reach the sheet writer as cents and text as typed text cells.
        const std::vector<Column> columns = RunColumns(run);
        ledger::XlsxSheet sheet;
        sheet.sheetName = ledger::YearMonthText(run.month);
        // Keeps the heading row in view while the people scroll.
        sheet.frozenRows = 1;
        sheet.rows.reserve(run.people.size() + 2);
        std::vector<ledger::XlsxCell>& headings = sheet.rows.emplace_back();
        for (const Column& c : columns)
            headings.push_back(ledger::XlsxCell::Text(c.heading, true));
        // The 合计 row, the last, in bold.
        const auto add = [&](const RunPerson& p, bool bold) {
            std::vector<ledger::XlsxCell>& row = sheet.rows.emplace_back();
            for (const Column& c : columns)
                row.push_back(c.text ? ledger::XlsxCell::Text(c.text(p), bold)
                                     : ledger::XlsxCell::Money(c.money(p), bold));
        };
        for (const RunPerson& p : run.people)
            add(p, false);
        add(run.total, true);
        return ledger::WriteXlsxSheet(sheet, path);
    }
    ledger::WriteTextFile(RunReportString(run, format), path);
    // The text formats have no number cells that an amount could be too long for, so the count is
    // zero.
    return 0;
}

} // namespace payrun
