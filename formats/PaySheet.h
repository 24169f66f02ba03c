#pragma once
// The two sheets a clerk brings: a month's pay sheet (the tax client's wage template, 正常工资薪金
// 所得) and a ledger's opening figures. Columns are found by heading, in any order, below the
// first row that holds both 姓名 and 证件号码; every cell is checked and every bad one listed.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Money.h"
#include "formats/Sheet.h"

namespace ledger {

using iit::Cents;

// One refused cell or row: its row number as a spreadsheet shows it (1 = the file's first row),
// the column's heading ("" for the whole row) and why.
struct BadRow {
    int row = 0;
    std::string column;
    std::string reason;
};

// The pay sheet's amounts, in the order the template has them.
enum PayAmount {
    kIncome, // 本期收入
    kTaxFree, // 本期免税收入
    kPension, // 基本养老保险费
    kMedical, // 基本医疗保险费
    kUnemployment, // 失业保险费
    kHousingFund, // 住房公积金
    kChildEducation, // 累计子女教育 (this and the five after it are cumulative already)
    kContinuingEducation,
    kLoanInterest,
    kRent,
    kElderlyCare,
    kInfantCare, // 累计3岁以下婴幼儿照护
    kPrivatePension, // 累计个人养老金, cumulative too
    kAnnuity, // 企业(职业)年金
    kHealthInsurance, // 商业健康保险
    kDeferredPension, // 税延养老保险
    kOther, // 其他
    kDonation, // 准予扣除的捐赠额
    kRelief, // 减免税额
    kPayAmountCount
};

// The opening figures: each person's year from January to the month before the first one in
// the ledger.
enum OpeningFigure {
    kOpeningIncome, // 累计收入
    kOpeningTaxFree, // 累计免税收入
    kOpeningAllowance, // 累计减除费用
    kOpeningSpecial, // 累计专项扣除
    kOpeningOther, // 累计其他扣除, without 个人养老金 (the month's sheet has that cumulative)
    kOpeningRelief, // 累计减免税额
    kOpeningWithheld, // 累计已预扣预缴税额
    kOpeningFigureCount
};

struct AmountColumn {
    std::string_view heading;
    std::string_view key; // the ledger's column name
};
extern const std::array<AmountColumn, kPayAmountCount> kPayAmountColumns;

// The template's columns the ledger keeps no amount of its own for. Empty is 0. An amount that
// lowers the taxable income as 其他扣除 does is added to it (`into`); one the ledger cannot hold
// (no `into`) is refused unless it is 0.
struct FoldedColumn {
    std::string_view heading;
    std::optional<PayAmount> into;
};
extern const std::array<FoldedColumn, 6> kFoldedPayColumns;
extern const std::array<AmountColumn, kOpeningFigureCount> kOpeningColumns;

struct Person {
    int row = 0; // in the file
    std::string employeeNumber; // 工号
    std::string name; // 姓名
    std::string idType; // 证件类型
    std::string idNumber; // 证件号码; a 居民身份证's check character in upper case
};

struct PayRow : Person {
    std::array<Cents, kPayAmountCount> amounts{};
    bool lowIncome = false; // 适用6万元减除
    bool firstWages = false; // 本年首次取得工资
};

struct OpeningRow : Person {
    std::array<Cents, kOpeningFigureCount> figures{};
};

// A wage list's row (工资表): the pay sheet's columns it may have (the 累计 deductions and those
// after them, and the two flags) and one amount for each of the caller's headings: the pay items
// and the bases, nothing where the cell is empty.
struct WageRow : PayRow {
    std::vector<std::optional<Cents>> extra;
    std::string note; // 备注, for the tax sheet
};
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
inline constexpr PayAmount kFirstWageListAmount = kChildEducation;
// The headings ParseWageList reads besides `extra`, so that no pay item takes one of them.
std::vector<std::string_view> WageListHeadings();

// A cell's heading as the readers compare it: no spaces or required-marks (*) around it, ASCII
// parentheses.
std::string Heading(std::string_view cell);
// C0 and C1 controls, the Unicode line separators and the format characters (Unicode's Cf: the
// bidirectional controls, zero-width spaces ...), which break a report's rows or show another name
// than the one stored. Every name the ledger stores is refused with one.
bool HasControlCharacter(std::string_view text);

// A 居民身份证 number (GB 11643): 17 digits and a check character (ISO 7064 MOD 11-2) that
// matches them; an upper- or lower-case X.
bool IsResidentIdNumber(std::string_view number);

inline constexpr std::string_view kResidentId = "居民身份证";
// The 证件类型 the tax client lists, in its spelling; half-width parentheses are taken for
// full-width ones. Nothing for any other text.
extern const std::array<std::string_view, 15> kIdTypes;
std::optional<std::string_view> KnownIdType(std::string_view text);

} // namespace ledger
