#pragma once
// One table of text cells written as the tax client's exports come: CSV, XLSX and .xls. In the
// two workbooks a cell that reads as an amount (up to 11 digits, two decimals) goes in as a
// number, as the client writes figures; longer digit strings (证件号码) stay text. Needs
// libxlsxwriter.
#include <xlsxwriter.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/ledger/ledger_fixtures.h"
#include "tests/ledger/xls_writer.h"

namespace ledger_test {

using TextRows = std::vector<std::vector<std::string>>;

enum class SheetFormat { kCsv, kXlsx, kXls };

inline const char* Extension(SheetFormat format)
{
    return format == SheetFormat::kCsv ? ".csv" : format == SheetFormat::kXlsx ? ".xlsx" : ".xls";
}

inline bool LooksLikeAmount(const std::string& cell)
{
    const std::size_t digits = cell.find('.') == std::string::npos ? cell.size() : cell.find('.');
    return !cell.empty() && digits <= 11 && cell.find_first_not_of("-0123456789.") == std::string::npos &&
        cell.find('-', 1) == std::string::npos && cell != "-" && cell.front() != '.' && cell.back() != '.';
}

inline void WriteSheetFile(const fs::path& path, SheetFormat format, const TextRows& rows)
{
    switch (format) {
    case SheetFormat::kCsv: {
        std::string csv;
        for (const auto& row : rows) {
            for (std::size_t c = 0; c < row.size(); ++c)
                csv += (c ? "," : "") + row[c];
            csv += "\n";
        }
        WriteFile(path, csv);
        return;
    }
    case SheetFormat::kXlsx: {
        // Written under a plain name and then renamed: on Windows libxlsxwriter's fopen takes the
        // ANSI code page, which may not spell the name.
        const fs::path plain = path.parent_path() / "sheet-files.xlsx.tmp";
        lxw_workbook* book = workbook_new(U8(plain).c_str());
        lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                const std::string& cell = rows[r][c];
                const auto row = static_cast<lxw_row_t>(r);
                const auto column = static_cast<lxw_col_t>(c);
                if (LooksLikeAmount(cell))
                    worksheet_write_number(sheet, row, column, std::strtod(cell.c_str(), nullptr), nullptr);
                else if (!cell.empty())
                    worksheet_write_string(sheet, row, column, cell.c_str(), nullptr);
            }
        if (workbook_close(book) != LXW_NO_ERROR)
            throw std::runtime_error("cannot write " + path.string());
        fs::rename(plain, path);
        return;
    }
    case SheetFormat::kXls: {
        XlsRows cells;
        for (const auto& row : rows) {
            auto& out = cells.emplace_back();
            for (const std::string& cell : row)
                if (LooksLikeAmount(cell))
                    out.emplace_back(std::strtod(cell.c_str(), nullptr));
                else
                    out.emplace_back(cell);
        }
        WriteFile(path, XlsFile(cells));
        return;
    }
    }
}

} // namespace ledger_test
