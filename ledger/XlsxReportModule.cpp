// The XLSX writer module's entry point: a month's report as a workbook of one sheet, money as
// numbers shown with two decimals, the heading row bold and frozen.
#include "ledger/XlsxReport.h"

#include <xlsxwriter.h>

namespace {

using ledger::ReportColumn;
using ledger::ReportRow;

bool Write(const TXlsxReportRequest& r)
{
    lxw_workbook* book = workbook_new(r.path.c_str());
    if (book == nullptr)
        return false;
    lxw_worksheet* sheet = workbook_add_worksheet(book, r.sheetName.c_str());
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, "#,##0.00");
    lxw_format* rate = workbook_add_format(book);
    format_set_num_format(rate, "0%");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_col_t c = 0;
    for (const ReportColumn& column : r.columns)
        worksheet_write_string(sheet, 0, c++, column.heading, bold);
    const auto writeRow = [&](lxw_row_t at, const ReportRow& row, bool total) {
        lxw_col_t col = 0;
        for (const ReportColumn& column : r.columns) {
            switch (column.kind) {
            case ReportColumn::kText:
                if (!(row.*column.text).empty())
                    worksheet_write_string(sheet, at, col, (row.*column.text).c_str(),
                                           total ? bold : nullptr);
                break;
            case ReportColumn::kRate:
                if (!total)
                    worksheet_write_number(sheet, at, col, row.rate / 100.0, rate);
                break;
            case ReportColumn::kMoney:
                // A spreadsheet holds numbers as binary doubles; cents up to 2^53 survive the trip
                // and read back exactly when rounded to the cent.
                if (!(total && column.money == &ReportRow::quickDeduction))
                    worksheet_write_number(sheet, at, col, static_cast<double>(row.*column.money) / 100.0,
                                           money);
                break;
            }
            ++col;
        }
    };
    lxw_row_t at = 1;
    for (const ReportRow& row : r.report->people)
        writeRow(at++, row, false);
    writeRow(at, r.report->total, true);
    worksheet_freeze_panes(sheet, 1, 0);
    return workbook_close(book) == LXW_NO_ERROR;
}

} // namespace

extern "C" __attribute__((visibility("default"))) bool TalvexWriteReportXlsx(int abi, TXlsxReportRequest* r)
{
    if (abi != kXlsxReportAbi || r == nullptr || r->report == nullptr)
        return false;
    if (Write(*r))
        return true;
    r->error = "无法写入 " + r->path;
    return false;
}
