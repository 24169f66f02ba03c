// The month's report as a table of text cells (text and CSV), as JSON, and as an XLSX workbook.
#include "ledger/Report.h"

#ifndef TALVEX_XLSX_MODULE
#error "TALVEX_XLSX_MODULE (the XLSX writer module's file name) comes from the build"
#endif

#include "core/ProgramModule.h"
#include "ledger/XlsxReport.h"

#include <fstream>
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
    request.sheetName = YearMonthText(report.month);
    request.path = path.string();
    request.moneyText = [](Cents cents) { return FormatMoney(cents); };
    if (!write(kXlsxReportAbi, &request))
        throw std::runtime_error(request.error.empty() ? "无法写入 " + path.string() : request.error);
    return request.textMoneyCells;
}

} // namespace

std::size_t WriteXlsxTable(const std::vector<std::string>& headings,
                           const std::vector<std::vector<XlsxTableCell>>& rows, bool lastRowBold,
                           const std::string& sheetName, const std::filesystem::path& path)
{
    static const auto write = reinterpret_cast<WriteTableXlsxFn>(
        module::ResolveProgramModule(TALVEX_XLSX_MODULE, kWriteTableXlsxSymbol));
    if (write == nullptr)
        throw std::runtime_error(std::string("找不到 XLSX 写出模块 ") + TALVEX_XLSX_MODULE +
                                 "，它应在程序旁边");
    XlsxTableRequest request;
    request.headings = &headings;
    request.rows = &rows;
    request.lastRowBold = lastRowBold;
    request.sheetName = sheetName;
    request.path = path.string();
    request.moneyText = [](Cents cents) { return FormatMoney(cents); };
    if (!write(kXlsxReportAbi, &request))
        throw std::runtime_error(request.error.empty() ? "无法写入 " + path.string() : request.error);
    return request.textMoneyCells;
}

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

std::string ReportText(const MonthReport& report) { return TableTsv(ReportCells(report)); }

std::string ReportCsv(const MonthReport& report)
{
    TableCells cells = ReportCells(report);
    // Text a spreadsheet would take for a formula is kept as text; numbers stay as they are.
    for (std::size_t r = 1; r < cells.size(); ++r)
        for (std::size_t c = 0; c < ReportColumns().size(); ++c)
            if (ReportColumns()[c].IsText())
                cells[r][c] = SpreadsheetText(std::move(cells[r][c]));
    return TableCsv(cells);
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
    out += "], \"total_tax\": " + JsonString(FormatMoney(report.total.tax)) + "}\n";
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
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out)
        throw std::runtime_error("无法写入 " + path.string());
    return 0;
}

} // namespace ledger
