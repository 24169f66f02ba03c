#pragma once
// How a voucher sheet or a bank's salary file is laid out: the columns (what each holds, its
// heading, for fixed-width text its width), the sheet's name, the date format, the encoding and,
// for a bank file, where its total goes. A small JSON file: the shipped generic ones
// (voucher-layout.json, bank-layout.json) or a user's, for their accounting software's import
// template or their bank's.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/TableText.h"

namespace ledger {
struct XlsxSheet;
}

namespace payrun {

enum class MoneyFileFormat { kText, kCsv, kJson, kXlsx };

// A layout file that cannot be read; what() names the file and the reason, in Chinese.
class LayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TextEncoding { kUtf8, kGb18030 };
enum class Align { kLeft, kRight };
enum class TotalPlace { kNone, kFirst, kLast }; // a bank file's total line: none, before the rows, after

struct LayoutColumn {
    std::string field; // what the column holds: one of the layout kind's fields, "text" or "empty"
    std::string heading;
    std::string text; // a "text" column's every cell
    int width = 0; // fixed-width text: the column's width (a CJK character counts 2), 0 when not fixed
    Align align = Align::kLeft;
};

struct MoneyLayout {
    std::string sheetName;
    std::vector<LayoutColumn> columns;
    std::string dateFormat = "YYYY-MM-DD"; // vouchers: as FormatVoucherDate has it
    std::string voucherWord = "记"; // vouchers: 凭证字
    bool blankUnusedSide = false; // vouchers: the side a line does not use empty, not 0.00
    TextEncoding encoding = TextEncoding::kUtf8; // CSV and text
    bool headings = true; // a heading row
    TotalPlace total = TotalPlace::kLast; // bank files
    std::string totalLabel = "合计";
    std::string remark = "工资 {month}"; // bank files: 备注, {month} as YYYY-MM
    std::string lineEnd = "\r\n"; // fixed-width text
    // Every column has a width: the text format is then fixed-width, else tab-separated.
    bool FixedWidth() const;
};

// The fields a voucher layout's columns may hold: date, word (凭证字), number, summary,
// account_code, account_name, debit, credit, department; and a bank layout's: number, account,
// name, bank, amount, remark. Either may have "text" (the column's "text" in every row) and "empty".
MoneyLayout ParseVoucherLayout(std::string_view json, std::string_view file);
MoneyLayout ParseBankLayout(std::string_view json, std::string_view file);
MoneyLayout ReadVoucherLayout(const std::filesystem::path& file);
MoneyLayout ReadBankLayout(const std::filesystem::path& file);

// The shipped files' names, and where they are: beside the program, else its ../share/talvex.
inline constexpr const char* kVoucherLayoutFileName = "voucher-layout.json";
inline constexpr const char* kBankLayoutFileName = "bank-layout.json";
inline constexpr const char* kAccountChartsFileName = "account-charts.json";
std::optional<std::filesystem::path> FindShippedFile(const std::filesystem::path& programDir,
                                                     std::string_view name);

// A data file's text, refused (LayoutError naming it) when missing, unreadable or past `largest` bytes.
std::string ReadDataFile(const std::filesystem::path& file, std::uintmax_t largest = 1024 * 1024);

// UTF-8 as the layout's encoding has it. Throws std::runtime_error, in Chinese, for text that
// GB18030 cannot hold or a system that cannot convert.
std::string Encoded(std::string utf8, TextEncoding encoding);
// How wide fixed-width text takes the UTF-8 text: in GB18030, its bytes; in UTF-8, an ASCII
// character 1 and any other 2 (as a CJK character shows).
std::size_t TextWidth(std::string_view utf8, TextEncoding encoding);

// Each column of the sheet as wide as its widest cell, so that a spreadsheet shows dates,
// summaries and account numbers whole rather than cut off by the next column.
void FitColumns(ledger::XlsxSheet& sheet);

// The table (headings first where the layout has them) as the layout's text: fixed-width when every
// column has a width, the cells padded (right-aligned where the column says) and a cell too wide
// refused naming its row, else tab-separated; in the layout's encoding.
std::string LayoutText(const TableCells& cells, const MoneyLayout& layout);
// As CSV: every cell but the `money` columns' amounts kept from spreadsheets' formulas; UTF-8 with a
// byte-order mark, or GB18030 without one.
std::string LayoutCsv(TableCells cells, const MoneyLayout& layout, const std::vector<bool>& money);

} // namespace payrun
