#pragma once
// The two sheets a clerk brings: a month's pay sheet (the tax client's wage template, 正常工资薪金
// 所得) and a ledger's opening figures. Columns are found by heading, in any order, below the
// first row that holds both 姓名 and 证件号码; every cell is checked and every bad one listed.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Sheet.h"
#include "payroll/PayRow.h"
#include "payroll/PersonChecks.h"

namespace ledger {

// The template's columns the ledger keeps no amount of its own for. Empty is 0. An amount that
// lowers the taxable income as 其他扣除 does is added to it (`into`); one the ledger cannot hold
// (no `into`) is refused unless it is 0.
struct FoldedColumn {
    std::string_view heading;
    std::optional<PayAmount> into;
};
extern const std::array<FoldedColumn, 6> kFoldedPayColumns;
extern const std::array<AmountColumn, kOpeningFigureCount> kOpeningColumns;

// The longest 备注 a wage list may give, in characters (code points).
inline constexpr std::size_t kMaxNoteChars = 100;

template <class Row> struct ParsedSheet {
    std::vector<Row> rows; // the good rows, in the file's order
    std::vector<BadRow> bad; // every bad cell, in the file's order
    std::vector<std::string> warnings;
    std::vector<std::string> unknownColumns; // headings the sheet has and the reader does not know
    std::size_t dataRows = 0; // rows below the header that hold anything
};

// Throws SheetError when no row holds both 姓名 and 证件号码, or a required column is missing.
ParsedSheet<PayRow> ParsePaySheet(const Sheet& sheet);
ParsedSheet<OpeningRow> ParseOpeningSheet(const Sheet& sheet);
// The wage list reads the pay sheet's columns from kChildEducation on, and `extra` (headings as
// Heading gives them); its 本期收入 and the contributions are the run's to work out.
ParsedSheet<WageRow> ParseWageList(const Sheet& sheet, const std::vector<std::string>& extra);
// The headings ParseWageList reads besides `extra`, so that no pay item takes one of them.
std::vector<std::string_view> WageListHeadings();

// A cell's heading as the readers compare it: no spaces or required-marks (*) around it, ASCII
// parentheses.
std::string Heading(std::string_view cell);
// C0 and C1 controls, the Unicode line separators and the format characters (Unicode's Cf: the
// bidirectional controls, zero-width spaces ...), which break a report's rows or show another name
// than the one stored. Every name the ledger stores is refused with one.
bool HasControlCharacter(std::string_view text);

} // namespace ledger
