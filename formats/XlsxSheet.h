#pragma once
// A sheet of cells written as XLSX through the ledger's XLSX writer module: for the tables that
// are not a month's report (the tax client's sheet, the payslip strips). Money goes in as numbers
// shown with two decimals, or as text where a spreadsheet's number would not hold it to the cent.
#include <filesystem>
#include <string>
#include <vector>

#include "core/Money.h"

namespace ledger {

struct XlsxCell {
    enum class Kind { kEmpty, kText, kMoney };
    Kind kind = Kind::kEmpty;
    std::string text;
    iit::Cents money = 0;
    bool bold = false;

    static XlsxCell Text(std::string text, bool bold = false)
    {
        return {Kind::kText, std::move(text), 0, bold};
    }
    static XlsxCell Money(iit::Cents cents, bool bold = false) { return {Kind::kMoney, {}, cents, bold}; }
};

struct XlsxSheet {
    std::string sheetName;
    std::vector<std::vector<XlsxCell>> rows; // an empty row stays blank
    int frozenRows = 0; // rows kept in view at the top
    std::vector<double> columnWidths; // in characters, from the first column; 0 or none: the default
};

// Gives the number of amounts written as text. Throws std::runtime_error, in Chinese, when the
// module is missing or the file cannot be written.
std::size_t WriteXlsxSheet(const XlsxSheet& sheet, const std::filesystem::path& path);

} // namespace ledger
