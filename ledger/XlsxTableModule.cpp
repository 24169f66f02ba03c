// The XLSX writer module's entry point for a table of text cells.
#include "ledger/XlsxTable.h"

#include <xlsxwriter.h>

#include "ledger/QuietStderr.h"

namespace {

bool Write(const XlsxTableRequest& r)
{
    const xlsx_module::QuietStderr quiet;
    lxw_workbook* book = workbook_new(r.path.c_str());
    if (book == nullptr)
        return false;
    lxw_worksheet* sheet = workbook_add_worksheet(book, r.sheetName.c_str());
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    // Text, so that a date or a number of digits stays as written.
    lxw_format* text = workbook_add_format(book);
    format_set_num_format(text, "@");
    for (std::size_t row = 0; row < r.cells->size(); ++row) {
        const auto& cells = (*r.cells)[row];
        for (std::size_t column = 0; column < cells.size(); ++column)
            if (!cells[column].empty())
                worksheet_write_string(sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                       cells[column].c_str(), row == 0 ? bold : text);
    }
    worksheet_freeze_panes(sheet, 1, 0);
    return workbook_close(book) == LXW_NO_ERROR;
}

} // namespace

extern "C" __attribute__((visibility("default"))) bool TalvexWriteTableXlsx(int abi, XlsxTableRequest* r)
{
    if (abi != kXlsxTableAbi || r == nullptr || r->cells == nullptr)
        return false;
    if (Write(*r))
        return true;
    r->error = "无法写入 " + r->path;
    return false;
}
