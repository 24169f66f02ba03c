#pragma once
// A table of cells as text: tab-separated for the clipboard, CSV for a file, and a JSON string.
// The withholding detail, the depreciation schedule, talvex-calc and the ledger's reports write
// their tables through these.
#include <string>
#include <string_view>
#include <vector>

using TableCells = std::vector<std::vector<std::string>>;

// Tab-separated rows ending in "\n", for the clipboard: spreadsheets paste it into cells.
// (The clipboard layer turns "\n" into the platform's line end where it needs one.) Cells hold
// no tab or line end.
std::string TableTsv(const TableCells& cells);

// One CSV cell: as it is, or quoted (with its quotes doubled) when it holds a comma, quote or
// line end.
std::string CsvCell(std::string_view cell);
// One CSV row: the cells as CsvCell gives them, "," between them, ending in `lineEnd`.
std::string CsvRow(const std::vector<std::string>& cells, std::string_view lineEnd = "\n");

// CSV for a file: a UTF-8 byte-order mark, so spreadsheet programs on Windows read it as UTF-8
// and not in the local code page, and "\r\n" line ends as RFC 4180 has them, which every
// spreadsheet program reads. A cell with a comma, quote or line end is quoted.
std::string TableCsv(const TableCells& cells);

// A text cell as a spreadsheet will not run it: one starting with =, +, -, @, tab or carriage
// return gets a leading ' (OWASP's advice on CSV injection). For text cells only: a number's
// minus stays.
std::string SpreadsheetText(std::string cell);
// A cell as it was before SpreadsheetText: the leading ' taken off a text that begins with = + - @
// after it, so what Talvex wrote reads back as it was.
std::string_view FromSpreadsheetText(std::string_view cell);

// A JSON string of UTF-8 text, quotes included: quote, backslash and control characters escaped.
std::string JsonString(std::string_view utf8);
