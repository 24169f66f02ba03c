// The month's report as a table of text cells (text and CSV), as JSON, and as an XLSX workbook.
#include "formats/Report.h"

#ifndef TALVEX_XLSX_MODULE
#error "TALVEX_XLSX_MODULE (the XLSX writer module's file name) comes from the build"
#endif

#include "core/ProgramModule.h"
#include "formats/OutputFile.h"
#include "formats/XlsxReport.h"

#include <stdexcept>
#include <vector>

namespace ledger {

namespace {

using iit::FormatMoney;

// The person's own columns, before the figures.
constexpr struct {
    std::string_view heading;
    std::string ReportRow::*member;
} kPersonColumns[] = {
    {"工号", &ReportRow::employeeNumber},
    {"姓名", &ReportRow::name},
    {"证件类型", &ReportRow::idType},
    {"证件号码", &ReportRow::idNumber},
};

// The person's JSON members, before the figures: by id first, as the roster command documents.
constexpr struct {
    std::string_view key;
    std::string ReportRow::*member;
} kPersonMembers[] = {
    {"id_type", &ReportRow::idType},
    {"id_number", &ReportRow::idNumber},
    {"name", &ReportRow::name},
};

const std::vector<const iit::WithholdingColumn*>& Figures()
{
    static const std::vector<const iit::WithholdingColumn*> figures =
        iit::WithholdingColumnsIn(iit::kLedgerReport);
    return figures;
}

} // namespace

std::span<const ReportColumn> ReportColumns()
{
    static const std::vector<ReportColumn> columns = [] {
        std::vector<ReportColumn> all;
        for (const auto& person : kPersonColumns)
            all.push_back({person.heading, person.member});
        for (const iit::WithholdingColumn* figure : Figures())
            all.push_back({figure->heading, nullptr, figure});
        return all;
    }();
    return columns;
}

std::string ReportCellText(const ReportColumn& c, const ReportRow& row, bool total, bool thousands)
{
    if (c.IsText())
        return row.*c.text;
    if (total && c.figure->total == iit::ColumnTotal::kNone)
        return {};
    return iit::CellText(*c.figure, row, thousands);
}

namespace {

// The XLSX writer module's entry, looked for once beside the program; null when it is not there
// or does not load.
WriteReportXlsxFn XlsxWriter()
{
    static const auto entry = reinterpret_cast<WriteReportXlsxFn>(
        module::ResolveProgramModule(TALVEX_XLSX_MODULE, kWriteReportXlsxSymbol));
    return entry;
}

std::size_t WriteXlsx(const MonthReport& report, const std::filesystem::path& path)
{
    const WriteReportXlsxFn write = XlsxWriter();
    if (write == nullptr)
        throw std::runtime_error(std::string("找不到 XLSX 写出模块 ") + TALVEX_XLSX_MODULE +
                                 "，它应在程序旁边");
    XlsxReportRequest request;
    request.report = &report;
    request.columns = ReportColumns();
    const std::vector<ReportSection> sections = ReportSections(report);
    request.sections = sections;
    request.sheetName = YearMonthText(report.month);
    request.moneyText = [](Cents cents) { return FormatMoney(cents); };
    ReplaceFile(path, [&](const std::filesystem::path& temp) {
        // In UTF-8, as the module takes it.
        const std::u8string name = temp.u8string();
        request.path.assign(name.begin(), name.end());
        if (!write(kXlsxReportAbi, &request))
            throw std::runtime_error(request.error.empty() ? "无法写入 " + request.path : request.error);
    });
    return request.textMoneyCells;
}

} // namespace

TableCells ReportCells(const MonthReport& report)
{
    TableCells cells;
    cells.reserve(report.people.size() + 2);
    std::vector<std::string>& header = cells.emplace_back();
    for (const ReportColumn& c : ReportColumns())
        header.emplace_back(c.heading);
    for (const ReportRow& row : report.people) {
        std::vector<std::string>& line = cells.emplace_back();
        line.reserve(ReportColumns().size());
        for (const ReportColumn& c : ReportColumns())
            line.push_back(ReportCellText(c, row, false));
    }
    std::vector<std::string>& total = cells.emplace_back();
    for (const ReportColumn& c : ReportColumns())
        total.push_back(ReportCellText(c, report.total, true));
    return cells;
}

namespace {

// A section's table as text cells; `csv` keeps its text cells from a spreadsheet's formulas.
TableCells SectionCells(const ReportSection& section, bool csv)
{
    TableCells cells;
    std::vector<std::string>& header = cells.emplace_back();
    for (const SectionColumn& c : section.columns)
        header.push_back(csv ? SpreadsheetText(std::string(c.heading)) : std::string(c.heading));
    for (const std::vector<SectionValue>& row : section.rows) {
        std::vector<std::string>& line = cells.emplace_back();
        for (std::size_t c = 0; c < section.columns.size(); ++c) {
            std::string text = SectionCellText(section.columns[c], row[c]);
            line.push_back(csv && section.columns[c].type == SectionCell::kText
                               ? SpreadsheetText(std::move(text))
                               : std::move(text));
        }
    }
    return cells;
}

// After the wages' table, each section under an empty line and its title; then the month's tax
// of all three. Nothing for a month of wages alone, whose report stays as it always was.
void AppendSections(const MonthReport& report, std::string& out, bool csv)
{
    const std::vector<ReportSection> sections = ReportSections(report);
    if (sections.empty())
        return;
    const std::string_view lineEnd = csv ? "\r\n" : "\n";
    for (const ReportSection& section : sections) {
        out.append(lineEnd).append(section.title).append(lineEnd);
        for (const std::vector<std::string>& row : SectionCells(section, csv))
            out += csv ? CsvRow(row, lineEnd) : TableTsv({row});
    }
    const std::vector<std::string> monthTax = {"本月扣缴税额合计", FormatMoney(report.MonthTax())};
    out.append(lineEnd);
    out += csv ? CsvRow(monthTax, lineEnd) : TableTsv({monthTax});
}

// {"id_number", "name", ...} of a bonus or a payment, money as text.
std::string IncomeJson(const IncomePerson& who,
                       std::initializer_list<std::pair<std::string_view, std::string>> more)
{
    std::string out = "{\"id_number\": " + JsonString(who.idNumber) + ", \"name\": " + JsonString(who.name);
    for (const auto& [key, value] : more)
        out += ", " + JsonString(key) + ": " + JsonString(value);
    return out + "}";
}

} // namespace

std::string ReportText(const MonthReport& report)
{
    std::string out = TableTsv(ReportCells(report));
    AppendSections(report, out, false);
    return out;
}

std::string ReportCsv(const MonthReport& report)
{
    TableCells cells = ReportCells(report);
    // Text a spreadsheet would take for a formula is kept as text, the headings' too; numbers
    // stay as they are.
    for (std::size_t c = 0; c < cells.front().size(); ++c)
        cells.front()[c] = SpreadsheetText(std::move(cells.front()[c]));
    for (std::size_t r = 1; r < cells.size(); ++r)
        for (std::size_t c = 0; c < ReportColumns().size(); ++c)
            if (ReportColumns()[c].IsText())
                cells[r][c] = SpreadsheetText(std::move(cells[r][c]));
    std::string out = TableCsv(cells);
    AppendSections(report, out, true);
    return out;
}

std::string ReportJson(const MonthReport& report)
{
    std::string out = "{\"month\": " + JsonString(YearMonthText(report.month)) + ", \"people\": [";
    bool firstPerson = true;
    for (const ReportRow& row : report.people) {
        out += firstPerson ? "{" : ", {";
        firstPerson = false;
        const char* separator = "";
        for (const auto& person : kPersonMembers) {
            out += separator + JsonString(person.key) + ": " + JsonString(row.*person.member);
            separator = ", ";
        }
        for (const iit::WithholdingColumn* figure : Figures()) {
            const std::string value = iit::DataText(*figure, row);
            out += ", " + JsonString(figure->key) + ": " +
                (iit::IsJsonNumber(*figure) ? value : JsonString(value));
        }
        out += "}";
    }
    out += "], \"total_tax\": " + JsonString(FormatMoney(report.total.tax));
    // The month's other sheets, empty when it has none, and what the month withholds in all: the
    // same keys for every month, so a reader never has to ask whether they are there.
    {
        std::vector<std::string> bonus, labour;
        for (const BonusLine& b : report.bonus)
            bonus.push_back(IncomeJson(b,
                                       {{"bonus", FormatMoney(b.figures.bonus)},
                                        {"exempt", FormatMoney(b.figures.taxFree)},
                                        {"tax", FormatMoney(b.figures.tax)}}));
        for (const LabourPayment& p : report.labour)
            labour.push_back(IncomeJson(p,
                                        {{"kind", p.kind},
                                         {"income", FormatMoney(p.figures.income)},
                                         {"income_amount", FormatMoney(p.figures.incomeAmount)},
                                         {"tax", FormatMoney(p.figures.tax)}}));
        const auto list = [](const std::vector<std::string>& items) {
            std::string text = "[";
            for (std::size_t i = 0; i < items.size(); ++i)
                text += (i == 0 ? "" : ", ") + items[i];
            return text + "]";
        };
        out += ", \"bonus\": " + list(bonus) + ", \"labour\": " + list(labour) +
            ", \"bonus_tax\": " + JsonString(FormatMoney(report.bonusTax)) +
            ", \"labour_tax\": " + JsonString(FormatMoney(report.labourTax));
        // Only a month with one-off incomes has their keys: every other month reads as before.
        if (!report.lumps.empty()) {
            std::vector<std::string> lumps;
            for (const LumpLine& l : report.lumps)
                lumps.push_back(IncomeJson(l,
                                           {{"kind", std::string(LumpKindKey(l.kind))},
                                            {"income", FormatMoney(l.figures.income)},
                                            {"exempt", FormatMoney(l.figures.exempt)},
                                            {"tax", FormatMoney(l.figures.tax)}}));
            out +=
                ", \"lumps\": " + list(lumps) + ", \"lump_tax\": " + JsonString(FormatMoney(report.lumpTax));
        }
        out += ", \"month_tax\": " + JsonString(FormatMoney(report.MonthTax()));
    }
    out += "}\n";
    return out;
}

std::string ReportString(const MonthReport& report, ReportFormat format)
{
    switch (format) {
    case ReportFormat::kCsv:
        return ReportCsv(report);
    case ReportFormat::kJson:
        return ReportJson(report);
    case ReportFormat::kText:
    case ReportFormat::kXlsx:
        break;
    }
    return ReportText(report);
}

std::size_t WriteReport(const MonthReport& report, ReportFormat format, const std::filesystem::path& path)
{
    if (format == ReportFormat::kXlsx)
        return WriteXlsx(report, path);
    const std::string text = ReportString(report, format);
    WriteTextFile(text, path);
    return 0;
}

} // namespace ledger
