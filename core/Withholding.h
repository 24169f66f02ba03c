#pragma once
// Income tax withheld from wages under the 2019 law (累计预扣法): each month the tax on the
// year's cumulative figures so far, less what earlier months withheld; and the tax on a
// year-end bonus (全年一次性奖金), separately or joined to the wages.
//
// Money is exact: whole cents in a 64-bit integer, read from and written as decimal text.
// Nothing in this chain goes through a binary floating-point value.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace iit {

using Cents = std::int64_t;

constexpr Cents Yuan(std::int64_t yuan) { return yuan * 100; }

// The largest amount an input may hold: 99999999999999.99, fourteen whole digits like the
// widest money field. Thirteen of them summed and taken at 45 % still fit in 64 bits.
inline constexpr Cents kMaxMoney = Yuan(100000000000000) - 1;

// Throws std::invalid_argument for an amount outside 0..kMaxMoney.
void CheckAmount(Cents amount);

// "1234.56", "1234.5", "1234", "-0.50": digits, at most two decimals, no separators, no
// spaces. Empty for anything else or for more than kMaxMoney either way.
std::optional<Cents> ParseMoney(std::string_view text);
// Always two decimals: 123456 gives "1234.56", -5 gives "-0.05"; with thousands "1,234.56",
// as the money fields show it.
std::string FormatMoney(Cents amount, bool thousands = false);

// One row of a progressive table: amounts above the previous row's upper bound up to and
// including this one's.
struct TaxRow {
    Cents upper; // kNoUpper for the top row
    int rate; // whole percent
    Cents quickDeduction;
};
inline constexpr Cents kNoUpper = INT64_MAX;

struct TaxTable {
    std::string_view effectiveFrom; // "YYYY-MM-DD"
    std::span<const TaxRow> rows; // ascending, the last one with kNoUpper
};

// The annual table on the cumulative taxable income, and the monthly table the separately
// taxed bonus uses (looked up with bonus ÷ 12).
extern const TaxTable kAnnualTaxTable;
extern const TaxTable kMonthlyTaxTable;
// The year-end bonus may be taxed on its own up to this day (财政部 税务总局公告2023年第30号).
inline constexpr std::string_view kSeparateBonusUntil = "2027-12-31";

// The table's row for amount ÷ per, or nullptr when it is 0 or less. Compared exactly, as
// amount ≤ upper × per: the bonus is looked up by a twelfth, an amount held in hundredths of a
// cent by a hundredth.
const TaxRow* FindTaxRow(const TaxTable& table, Cents amount, std::int64_t per = 1);

// Tax on `taxable` by the row for taxable ÷ per: taxable × rate − quick deduction, rounded half up
// to the cent. 0 when taxable is 0 or less. taxable is at most 13 × kMaxMoney, a year of inputs in
// range.
Cents TaxOn(const TaxTable& table, Cents taxable, std::int64_t per = 1);

// A year-end bonus taxed on its own (单独计税): the monthly table's row for bonus ÷ 12, applied to
// the whole bonus.
Cents SeparateBonusTax(Cents bonus);

// The basic deduction (减除费用), per month of employment in the year.
inline constexpr Cents kMonthlyAllowance = Yuan(5000);

// How the cumulative basic deduction (累计减除费用) of month m grows.
enum class BasicDeduction {
    kMonthsEmployed, // 5,000 for each month employed here this year
    // First wages of the year, and from this employer (国家税务总局公告2020年第13号): 5,000 × m,
    // the months counted from January.
    kFirstWages,
    // The 60,000 rule (国家税务总局公告2020年第19号), for an employee this employer withheld for
    // in every month of last year, on wages of at most 60,000 then: 60,000 from January on. Only
    // for a year that starts in January.
    kLowIncome,
};

// The day each way applies from, and the 60,000 rule's deduction.
struct BasicDeductionRules {
    std::string_view firstWagesFrom;
    std::string_view lowIncomeFrom;
    Cents lowIncomeYear;
};
extern const BasicDeductionRules kBasicDeductionRules;

// One month's figures as the payroll pays them.
struct MonthInput {
    Cents wage = 0; // 月工资, before tax
    Cents special = 0; // 专项扣除: the personal social-insurance and housing-fund shares
    Cents additional = 0; // 专项附加扣除, the monthly total
    Cents other = 0; // 其他扣除
};

struct MonthRow {
    int month = 0; // 1..12
    Cents wage = 0;
    Cents cumulativeIncome = 0;
    Cents cumulativeAllowance = 0; // 累计减除费用
    Cents cumulativeSpecial = 0; // 累计专项扣除
    Cents cumulativeAdditional = 0; // 累计专项附加扣除
    Cents cumulativeOther = 0; // 累计其他扣除
    Cents cumulativeTaxable = 0; // shown 0 when the deductions reach the income
    int rate = 0; // whole percent; 0 while nothing is taxable
    Cents quickDeduction = 0;
    Cents cumulativeTax = 0; // the table's tax on the cumulative taxable income
    Cents tax = 0; // withheld this month
    Cents afterTax = 0; // 税后收入: wage − 专项扣除 − tax

    // All four deductions so far.
    Cents CumulativeDeductions() const
    {
        return cumulativeAllowance + cumulativeSpecial + cumulativeAdditional + cumulativeOther;
    }
};

enum class LowerBonusTax { kSeparate, kCombined, kEqual };

// A bonus in a dead zone (多发少得): just above a bracket edge of the separate tax, where some
// smaller bonus leaves more after its tax. The zone runs from the edge + 0.01 to `last`; from
// last + 0.01 on a bonus leaves at least what the edge leaves.
struct BonusDeadZone {
    Cents edge; // 12 × a row's upper bound of the monthly table: 36,000, 144,000, ...
    Cents keptAtEdge; // what a bonus of `edge` leaves after its separate tax
    Cents kept; // what this bonus leaves
    Cents shortfall; // keptAtEdge − kept, above 0
    Cents last; // the zone's last bonus
};

// The dead zone `bonus` is in, or nothing. bonus is 0..kMaxMoney.
std::optional<BonusDeadZone> FindBonusDeadZone(Cents bonus);

// Says it plainly, for the page and talvex-calc (money grouped with thousands or not):
// "奖金处于多发少得区间（36000.01至38566.66）：税后比发36000.00少510.00".
std::string DeadZoneText(const BonusDeadZone& zone, bool thousands = false);

struct BonusTax {
    Cents amount = 0;
    // 单独计税: the monthly table's row for amount ÷ 12, applied to the whole amount.
    int separateRate = 0;
    Cents separateQuickDeduction = 0;
    Cents separateTax = 0;
    // 并入综合所得: what the bonus adds to December's cumulative tax.
    Cents combinedTax = 0;
    LowerBonusTax lower = LowerBonusTax::kEqual;
    std::optional<BonusDeadZone> deadZone; // of the separate tax
};

struct WithholdingYear {
    std::vector<MonthRow> months; // the first month of employment to December
    Cents totalTax = 0; // the sum withheld over the months
    Cents totalAfterTax = 0;
    std::optional<BonusTax> bonus;
};

// The year from `firstMonth` (1..12) with one input per month to December
// (13 − firstMonth of them).
//
// A month whose cumulative tax is below what earlier months withheld withholds 0: nothing is
// refunded within the year. The months after it go on from what was actually withheld, so
// they withhold nothing until the cumulative tax passes that sum again, and totalTax can then
// exceed December's cumulative tax (the difference is settled in the annual return).
//
// Throws std::invalid_argument for a first month outside 1..12, the wrong number of months,
// an amount outside 0..kMaxMoney, or the 60,000 rule in a year that does not start in January.
WithholdingYear ComputeWithholding(int firstMonth, std::span<const MonthInput> months,
                                   std::optional<Cents> bonus = std::nullopt,
                                   BasicDeduction deduction = BasicDeduction::kMonthsEmployed);

// The same month every month from `firstMonth`.
WithholdingYear ComputeWithholding(int firstMonth, const MonthInput& everyMonth,
                                   std::optional<Cents> bonus = std::nullopt,
                                   BasicDeduction deduction = BasicDeduction::kMonthsEmployed);

// The cumulative basic deduction of `month` (1..12) in a year from `firstMonth`.
Cents CumulativeBasicDeduction(BasicDeduction deduction, int firstMonth, int month);

// The bonus both ways beside a year whose December has `decemberTaxable`, the cumulative
// taxable income before the bonus (below 0 when the deductions exceed the income) as
// ComputeWithholding reaches it from inputs in range.
// Throws std::invalid_argument for a bonus outside 0..kMaxMoney.
BonusTax ComputeBonusTax(Cents bonus, Cents decemberTaxable);

// The standard monthly amounts of the 专项附加扣除 in force since 2023-01-01.
struct AdditionalDeductionAmounts {
    std::string_view effectiveFrom;
    Cents childEducation; // 子女教育, per child
    Cents infantCare; // 3岁以下婴幼儿照护, per child
    Cents continuingEducation; // 继续教育
    Cents housingLoanInterest; // 住房贷款利息
    Cents rent[3]; // 住房租金 by city: large, medium, small
    Cents elderlyCare; // 赡养老人, an only child
    Cents elderlyShareMax; // the most one sibling may take of elderlyCare
};
extern const AdditionalDeductionAmounts kAdditionalDeductions;

// One taxpayer may claim loan interest or rent, never both, so housing is one choice.
enum class Housing { kNone, kLoanInterest, kRentLargeCity, kRentMediumCity, kRentSmallCity };
enum class ElderlyCare { kNone, kOnlyChild, kShared };

struct AdditionalDeductionChoice {
    int children = 0; // 子女教育
    int infants = 0; // 3岁以下婴幼儿照护
    bool continuingEducation = false;
    Housing housing = Housing::kNone;
    ElderlyCare elderly = ElderlyCare::kNone;
    Cents elderlyShare = 0; // with kShared; held to 0..elderlyShareMax
};

// The monthly 专项附加扣除 of a choice; a negative count counts as none.
Cents SumAdditionalDeductions(const AdditionalDeductionChoice& choice);

// How a column's values read.
enum class CellKind {
    kMonth, // the month, 1..12: "3月" in the table
    kRate, // whole percent: "10%" in the table
    kMoney, // cents
};

// One column of the month's figures. The month table (the withholding page and its detail
// window, the clipboard, the csv file, talvex-calc's text) shows the columns inTable under their
// heading; talvex-calc's csv and json give the columns inData under their key.
struct WithholdingColumn {
    std::string_view key; // in talvex-calc's csv and json
    std::string_view heading; // in the month table
    CellKind kind;
    std::int64_t (*value)(const MonthRow&); // the month, the rate or the cents
    Cents WithholdingYear::*total; // the table's 合计 row, or nullptr for an empty cell there
    bool inTable;
    bool inData;
};

// Every column, in the order both views show them.
extern const std::array<WithholdingColumn, 14> kWithholdingColumns;

// The column of that key, or nullptr.
const WithholdingColumn* FindWithholdingColumn(std::string_view key);

// A month's cell as the table shows it: "3月", "10%", money as FormatMoney (grouped with
// thousands).
std::string CellText(const WithholdingColumn& column, const MonthRow& row, bool thousands = false);
// The 合计 row's cell: "合计" under the month, the year's sum where the column has one, else "".
std::string TotalCellText(const WithholdingColumn& column, const WithholdingYear& year,
                          bool thousands = false);

// The month table as cells: a header row of the headings, a row per month and the 合计 row,
// each as CellText and TotalCellText give them without thousands. UTF-8.
std::vector<std::vector<std::string>> WithholdingTableCells(const WithholdingYear& year);

// The table as TableTsv (for the clipboard) and TableCsv (for a file) write it.
std::string WithholdingTableTsv(const WithholdingYear& year);
std::string WithholdingTableCsv(const WithholdingYear& year);

} // namespace iit
