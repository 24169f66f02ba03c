// A table of text cells as a sheet of the XLSX module.
#include "formats/XlsxTable.h"

#include "formats/XlsxSheet.h"

namespace ledger {

void WriteTableXlsx(const TableCells& cells, std::string_view sheetName, const std::filesystem::path& path)
{
    XlsxSheet sheet;
    sheet.sheetName = sheetName;
    sheet.frozenRows = 1;
    sheet.rows.reserve(cells.size());
    for (std::size_t r = 0; r < cells.size(); ++r) {
        std::vector<XlsxCell>& row = sheet.rows.emplace_back();
        for (const std::string& text : cells[r])
            row.push_back(XlsxCell::Text(text, r == 0));
    }
    WriteXlsxSheet(sheet, path);
}

} // namespace ledger
