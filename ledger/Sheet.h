#pragma once
// A spreadsheet's first sheet as rows of text cells, from a CSV file (UTF-8, with or without a
// byte-order mark, else GB18030 as spreadsheet programs on Chinese Windows save it) or an XLSX
// file (shared and inline strings, numbers).
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ledger {

// The file cannot be read as a sheet; what() names the file and the reason.
class SheetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SheetRow {
    int number = 0; // as a spreadsheet shows it: the file's first row is 1
    std::vector<std::string> cells; // UTF-8, from column A on; may be shorter than other rows
};

using Sheet = std::vector<SheetRow>; // ascending numbers; empty rows may be left out

// Reads a CSV or XLSX file, told apart by its first bytes. Throws SheetError.
Sheet ReadSheet(const std::filesystem::path& path);

// CSV text as RFC 4180 has it (quoted cells may hold commas, quotes and line ends; a row is one
// record, however many lines it takes). Throws SheetError for text that is neither UTF-8 nor
// GB18030.
Sheet ParseCsv(std::string_view bytes);

// An XLSX file's first sheet. Throws SheetError.
Sheet ReadXlsx(const std::filesystem::path& path);

// A number cell's stored text ("1234.5", "8000.0100000000002", "1.5E-2") as a plain decimal,
// rounded to the 15 significant digits a spreadsheet shows: "8000.01", "0.015". Digits only, no
// binary fraction on the way. Empty when it is not a number.
std::string SpreadsheetNumberText(std::string_view stored);

} // namespace ledger
