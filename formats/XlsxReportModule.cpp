// The XLSX writer module's entry point: a month's report as a workbook of one sheet, money as
// numbers shown with two decimals, the heading row bold and frozen.
#include "formats/XlsxReport.h"

#include <xlsxwriter.h>

#include <cstdint>
#include <string>

#include "formats/AnsiPath.h"
#include "formats/QuietStderr.h"

namespace {

// The name libxlsxwriter is given, from the request's UTF-8 path.
std::string OpenableName(const std::string& utf8)
{
    // The bytes go through std::u8string so that the path is built from them as UTF-8; a path made
    // from a plain std::string would be read in the system's own narrow encoding, which on Windows
    // is usually another one.
    return ansi_path::ForFopen(std::filesystem::path(std::u8string(utf8.begin(), utf8.end())));
}

using ledger::ReportColumn;
using ledger::ReportRow;
using xlsx_module::QuietStderr;

// A spreadsheet shows a number to 15 significant digits: an amount of more digits would read
// back without its last cents, so it goes in as text.
bool FitsNumber(iit::Cents cents) { return cents < 1000000000000000 && cents > -1000000000000000; }

// Handles to the workbook's formats, handed to WriteSection. The workbook owns them and frees them
// in workbook_close, so they must not be kept past it or used in another workbook.
struct Formats {
    lxw_format *money, *rate, *bold;
};

// A section as a sheet of its own, named by its title: the heading row, its rows and its 合计 row
// (the last) in bold.
void WriteSection(lxw_workbook* book, const ledger::ReportSection& section, const Formats& f,
                  XlsxReportRequest& r)
{
    // Sheets stand in the workbook in the order they are added. The title is copied into a
    // std::string because libxlsxwriter takes a null-terminated string.
    lxw_worksheet* sheet = workbook_add_worksheet(book, std::string(section.title).c_str());
    for (lxw_col_t c = 0; c < section.columns.size(); ++c)
        worksheet_write_string(sheet, 0, c, std::string(section.columns[c].heading).c_str(), f.bold);
    for (std::size_t i = 0; i < section.rows.size(); ++i) {
        // Row 0 holds the headings, so the section's row i lands on sheet row i + 1. The last row
        // is taken as the total: with three rows, i = 2 goes to sheet row 3 in bold, and a section
        // of one row has just the total.
        const auto at = static_cast<lxw_row_t>(i + 1);
        const bool total = i + 1 == section.rows.size();
        for (lxw_col_t c = 0; c < section.columns.size(); ++c) {
            // Values are matched to columns by position, so a row must hold at least as many
            // values as the section has columns.
            const ledger::SectionValue& v = section.rows[i][c];
            if (v.empty)
                continue;
            switch (section.columns[c].type) {
            case ledger::SectionCell::kText:
                if (!v.text.empty())
                    worksheet_write_string(sheet, at, c, v.text.c_str(), total ? f.bold : nullptr);
                break;
            case ledger::SectionCell::kRate:
                // A rate is stored in whole per cent: 3 goes in as 0.03, which the 0% format shows
                // as 3%.
                worksheet_write_number(sheet, at, c, static_cast<double>(v.value) / 100.0, f.rate);
                break;
            case ledger::SectionCell::kMoney:
                // The value is in cents. 999999999999999 still goes in as the number
                // 9999999999999.99, while 1000000000000000 has sixteen digits and goes in as text.
                if (FitsNumber(v.value)) {
                    worksheet_write_number(sheet, at, c, static_cast<double>(v.value) / 100.0, f.money);
                } else {
                    worksheet_write_string(sheet, at, c, r.moneyText(v.value).c_str(),
                                           total ? f.bold : nullptr);
                    // The count adds to the one Write keeps for the first sheet, so the caller
                    // gets a single figure for the workbook.
                    ++r.textMoneyCells;
                }
                break;
            }
        }
    }
    worksheet_freeze_panes(sheet, 1, 0);
}

// Builds the workbook in a fixed order: the wages' sheet, its formats, the heading row, the
// people, the total, then a sheet for each section. A false result comes from workbook_new or
// workbook_close; the exported function turns it into the error text.
bool Write(XlsxReportRequest& r)
{
    // The first local, so it is destroyed last, after workbook_close has done its work.
    const QuietStderr quiet;
    lxw_workbook* book = workbook_new(OpenableName(r.path).c_str());
    if (book == nullptr)
        return false;
    lxw_worksheet* sheet = workbook_add_worksheet(book, r.sheetName.c_str());
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, "#,##0.00");
    lxw_format* rate = workbook_add_format(book);
    // Without this format a rate of 0.03 would show as a bare decimal instead of 3%.
    format_set_num_format(rate, "0%");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_col_t c = 0;
    for (const ReportColumn& column : r.columns)
        worksheet_write_string(sheet, 0, c++, std::string(column.heading).c_str(), bold);
    // Writes one person or the total, which are both a ReportRow. The column number advances for
    // each column, even where nothing is written, so a blank cell does not shift the ones after
    // it.
    const auto writeRow = [&](lxw_row_t at, const ReportRow& row, bool total) {
        lxw_col_t col = 0;
        for (const ReportColumn& column : r.columns) {
            const lxw_col_t here = col++;
            // A text column names a string member of the row through a member pointer; the others
            // carry a figure, which is dereferenced below and so must be set for them.
            if (column.IsText()) {
                if (!(row.*column.text).empty())
                    worksheet_write_string(sheet, at, here, (row.*column.text).c_str(),
                                           total ? bold : nullptr);
                continue;
            }
            const iit::WithholdingColumn& figure = *column.figure;
            // A figure that has no total is left blank in the total row, rather than shown with a
            // value that would mean nothing there.
            if (total && figure.total == iit::ColumnTotal::kNone)
                continue;
            // The figure's kind decides how this integer is read: a month as it stands, a rate in
            // per cent, money in cents.
            const std::int64_t value = figure.value(row);
            switch (figure.kind) {
            case iit::CellKind::kMonth:
                worksheet_write_number(sheet, at, here, static_cast<double>(value), nullptr);
                break;
            case iit::CellKind::kRate:
                worksheet_write_number(sheet, at, here, static_cast<double>(value) / 100.0, rate);
                break;
            case iit::CellKind::kMoney:
                // A spreadsheet holds numbers as binary doubles; an amount of at most 15 digits
                // survives the trip and reads back exactly when rounded to the cent.
                if (FitsNumber(value)) {
                    worksheet_write_number(sheet, at, here, static_cast<double>(value) / 100.0, money);
                } else {
                    worksheet_write_string(sheet, at, here, r.moneyText(value).c_str(),
                                           total ? bold : nullptr);
                    ++r.textMoneyCells;
                }
                break;
            }
        }
    };
    // The people start under the headings, and the counter is left on the row after the last of
    // them: three people take rows 1 to 3 and the total row 4. With no people the total is on row
    // 1.
    lxw_row_t at = 1;
    for (const ReportRow& row : r.report->people)
        writeRow(at++, row, false);
    writeRow(at, r.report->total, true);
    worksheet_freeze_panes(sheet, 1, 0);
    for (const ledger::ReportSection& section : r.sections)
        WriteSection(book, section, {money, rate, bold}, r);
    // The file is put together and written here, so a full disk or a path that can't be written
    // shows up in this result. The call also frees the workbook with its sheets and formats.
    return workbook_close(book) == LXW_NO_ERROR;
}

// Writes the caller's cells just where they stand, adding no headings or total of its own: a
// cell's kind, its bold flag and the sheet's settings say everything.
bool WriteTable(XlsxSheetRequest& r)
{
    const QuietStderr quiet;
    lxw_workbook* book = workbook_new(OpenableName(r.path).c_str());
    if (book == nullptr)
        return false;
    const ledger::XlsxSheet& table = *r.sheet;
    // A null name lets libxlsxwriter give the sheet its default name; an empty string is turned
    // into that null.
    lxw_worksheet* sheet =
        workbook_add_worksheet(book, table.sheetName.empty() ? nullptr : table.sheetName.c_str());
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, "#,##0.00");
    // A cell takes a single format, so money in bold needs one that holds both the number format
    // and the weight.
    lxw_format* boldMoney = workbook_add_format(book);
    format_set_num_format(boldMoney, "#,##0.00");
    format_set_bold(boldMoney);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    for (std::size_t at = 0; at < table.rows.size(); ++at) {
        const auto row = static_cast<lxw_row_t>(at);
        lxw_col_t col = 0;
        for (const ledger::XlsxCell& cell : table.rows[at]) {
            // Taken before the switch, so an empty cell still uses up its column and the next one
            // stays in place.
            const lxw_col_t here = col++;
            switch (cell.kind) {
            case ledger::XlsxCell::Kind::kEmpty:
                break;
            case ledger::XlsxCell::Kind::kText:
                if (!cell.text.empty())
                    worksheet_write_string(sheet, row, here, cell.text.c_str(), cell.bold ? bold : nullptr);
                break;
            case ledger::XlsxCell::Kind::kMoney:
                if (FitsNumber(cell.money)) {
                    worksheet_write_number(sheet, row, here, static_cast<double>(cell.money) / 100.0,
                                           cell.bold ? boldMoney : money);
                } else {
                    // An amount written as text takes the plain bold format, since a number format
                    // has no effect on text.
                    worksheet_write_string(sheet, row, here, r.moneyText(cell.money).c_str(),
                                           cell.bold ? bold : nullptr);
                    ++r.textMoneyCells;
                }
                break;
            }
        }
    }
    // Widths are given by column index and may be fewer than the columns; a width of 0 leaves the
    // default.
    for (std::size_t c = 0; c < table.columnWidths.size(); ++c)
        if (table.columnWidths[c] > 0)
            worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                 table.columnWidths[c], nullptr);
    if (table.frozenRows > 0)
        worksheet_freeze_panes(sheet, static_cast<lxw_row_t>(table.frozenRows), 0);
    return workbook_close(book) == LXW_NO_ERROR;
}

} // namespace

// C linkage keeps the exported name unmangled, so that it is found under kWriteSheetXlsxSymbol;
// the two must be changed together.
extern "C" __attribute__((visibility("default"))) bool TalvexWriteSheetXlsx(int abi, XlsxSheetRequest* r)
{
    // The abi is compared before the request is touched, since with another one the struct may be
    // laid out differently. For the same reason nothing is written to it, and `error` stays as the
    // caller left it.
    if (abi != kXlsxSheetAbi || r == nullptr || r->sheet == nullptr || r->moneyText == nullptr)
        return false;
    if (WriteTable(*r))
        return true;
    r->error = "无法写入 " + r->path;
    return false;
}

extern "C" __attribute__((visibility("default"))) bool TalvexWriteReportXlsx(int abi, XlsxReportRequest* r)
{
    // As for a sheet, the abi comes first and a refusal leaves the request alone. The columns and
    // sections may be empty spans; the report and moneyText are required.
    if (abi != kXlsxReportAbi || r == nullptr || r->report == nullptr || r->moneyText == nullptr)
        return false;
    if (Write(*r))
        return true;
    r->error = "无法写入 " + r->path;
    return false;
}
