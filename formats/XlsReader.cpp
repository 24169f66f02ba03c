// The tax client's legacy .xls workbooks (BIFF8 in an OLE2 compound file), read by FreeXL: its
// first sheet, cells as text the way the XLSX reader gives them (numbers as their decimal text,
// dates as YYYY-MM-DD).
#include "formats/Sheet.h"

#ifdef TALVEX_HAVE_FREEXL
#include <freexl.h>

#include <cmath>
#include <cstdio>

#include "formats/AnsiPath.h"
#endif

namespace ledger {

#ifdef TALVEX_HAVE_FREEXL

namespace {

// FreeXL's handle, closed however the reading ends.
class Workbook {
public:
    explicit Workbook(const std::filesystem::path& path)
    {
        const int status = freexl_open(ansi_path::ForFopen(path).c_str(), &handle_);
        if (status != FREEXL_OK)
            throw SheetError("不是可以读取的 .xls 文件（FreeXL 错误 " + std::to_string(status) + "）");
    }
    ~Workbook() { freexl_close(handle_); } // FreeXL wants it closed even after a failed open
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;
    const void* Handle() const { return handle_; }

private:
    const void* handle_ = nullptr;
};

// A number cell as the XLSX reader gives one: its shortest round-trip text, then the 15
// significant digits a spreadsheet shows.
std::string NumberText(double value)
{
    if (!std::isfinite(value))
        return {};
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return SpreadsheetNumberText(text);
}

} // namespace

Sheet ReadXls(const std::filesystem::path& path)
{
    // FreeXL holds the whole file and its cells in memory.
    std::error_code error;
    if (const auto size = std::filesystem::file_size(path, error); !error && size > kMaxTextBytes)
        throw SheetError("文件超过上限（" + std::to_string(kMaxTextBytes >> 20) + " MB）");
    const Workbook book(path);
    unsigned int password = 0;
    if (freexl_get_info(book.Handle(), FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
        password == FREEXL_BIFF_OBFUSCATED)
        throw SheetError("工作簿有密码保护，请另存为无密码的文件");
    unsigned int sheets = 0;
    if (freexl_get_info(book.Handle(), FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        throw SheetError("工作簿中没有工作表");
    if (freexl_select_active_worksheet(book.Handle(), 0) != FREEXL_OK)
        throw SheetError("无法读取第一个工作表");
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(book.Handle(), &rows, &columns) != FREEXL_OK)
        throw SheetError("无法读取第一个工作表");
    if (rows > kMaxRows)
        throw SheetError("行数超过上限（" + std::to_string(kMaxRows) + " 行）");
    if (columns > kMaxColumns)
        throw SheetError("列数超过上限（" + std::to_string(kMaxColumns) + " 列）");
    if (static_cast<std::size_t>(rows) * columns > kMaxCells)
        throw SheetError("单元格数超过上限");
    Sheet sheet;
    for (unsigned int r = 0; r < rows; ++r) {
        sheet.AddRow(static_cast<int>(r) + 1);
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(book.Handle(), r, c, &cell) != FREEXL_OK)
                throw SheetError(CellName(r + 1, c) + "无法读取");
            std::string text;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                text = std::to_string(cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = NumberText(cell.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                if (cell.value.text_value != nullptr)
                    text = cell.value.text_value;
                break;
            default:
                break;
            }
            if (text.empty())
                continue;
            if (CellTooLong(text))
                throw SheetError(CellTooLongMessage(r + 1, c));
            if (sheet.SetCell(c, text) != Sheet::SetResult::Set)
                throw SheetError("单元格或文字超过上限");
            if (cell.type == FREEXL_CELL_DOUBLE && NumberLostDigits(text))
                sheet.MarkLostDigits(c);
        }
    }
    return sheet;
}

#else

Sheet ReadXls(const std::filesystem::path&)
{
    throw SheetError("此版本不能读取 .xls 文件，请在表格程序中另存为 XLSX 或 CSV");
}

#endif

} // namespace ledger
