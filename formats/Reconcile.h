#pragma once
// Checking the tax client's answer: its export of what was declared for a month, read by its
// headings, compared person by person and income by income (所得项目) with what the ledger holds.
//
// The ledger's side is a list of incomes, each one person's one 所得项目 in the month with the
// client's columns it has figures for. Every kind of income the month files is one source of such
// records (WageIncomes for the wage sheet); the comparison knows nothing of where they came from.
//
//   std::vector<ledger::LedgerIncome> ours = ledger::WageIncomes(book.Report(m), book.MonthSheet(m));
//   ledger::ClientReturn theirs = ledger::ParseClientReturn(ledger::ReadSheet("export.xls"), m);
//   ledger::Reconciliation r = ledger::Reconcile(ours, theirs);
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Money.h"
#include "formats/PaySheet.h"
#include "formats/Report.h"
#include "formats/Sheet.h"
#include "payroll/YearMonth.h"

namespace ledger {

// The client export's money columns, in the order differences are listed.
enum ReturnColumn {
    kReturnIncome, // 本期收入
    kReturnTaxFree, // 本期免税收入
    kReturnPension, // 本期基本养老保险费
    kReturnMedical, // 本期基本医疗保险费
    kReturnUnemployment, // 本期失业保险费
    kReturnHousingFund, // 本期住房公积金
    kReturnTaxDue, // 累计应扣缴税额
    kReturnTaxPaid, // 已缴税额
    kReturnTaxToPay, // 应补(退)税额
    kReturnColumnCount
};
// Their headings, full-width parentheses read as these.
extern const std::array<std::string_view, kReturnColumnCount> kReturnHeadings;
inline constexpr std::string_view kReturnName = "姓名";

// The 所得项目 of the incomes the ledger files.
inline constexpr std::string_view kWagesIncome = "正常工资薪金所得";
inline constexpr std::string_view kBonusIncome = "全年一次性奖金收入";

// A figure for each client column an income has; nothing where it has none (a bonus has no
// insurance), and such a column is not compared.
using ReturnAmounts = std::array<std::optional<Cents>, kReturnColumnCount>;

// One person's one income of the month as the ledger has it.
struct LedgerIncome {
    std::string idNumber; // 证件号码
    std::string name; // 姓名
    std::string income; // 所得项目
    ReturnAmounts amounts;
};

// The month's wages: 本期收入, 本期免税收入 and the four insurance amounts from its sheet;
// 累计应扣缴税额 the cumulative tax less the cumulative relief, 已缴税额 what the months before
// withheld, 应补(退)税额 this month's tax. `sheet` is the month's (Ledger::MonthSheet), in the
// report's order.
std::vector<LedgerIncome> WageIncomes(const MonthReport& report, std::span<const PayRow> sheet);

// One row of the client's export.
struct ReturnRow {
    int row = 0; // in the file
    std::string idNumber;
    std::string name;
    std::string income; // 正常工资薪金所得 when the export has no 所得项目 column
    ReturnAmounts amounts; // nothing for an empty cell or a column the export lacks
};

struct ClientReturn {
    bool hasName = false; // the export has a 姓名 column
    std::array<bool, kReturnColumnCount> has{}; // the columns it has
    std::vector<ReturnRow> rows; // the good ones, in the file's order
    // Every cell that is not an amount, a row without 证件号码 or with one that lost digits, or of
    // another 税款所属期.
    std::vector<BadRow> bad;
};

// The export's columns found by heading below the first row that holds 证件号码 (and 姓名, where
// a row holds both); a 合计 row is passed over. A row whose 税款所属期, where the export has one,
// is not `month` is bad. Throws SheetError for an export without a 证件号码 column or without any
// money column, or with one heading twice.
ClientReturn ParseClientReturn(const Sheet& sheet, YearMonth month);

enum class ReconcileStatus { kMatch, kDiffers, kNotFiled, kNotInLedger };
inline constexpr std::size_t kReconcileStatusCount = 4;
// "match", "differs", "not_filed", "not_in_ledger".
std::string_view StatusName(ReconcileStatus status);

struct Difference {
    std::string column; // the heading: 姓名 or a money column
    std::string ours, theirs; // money with two decimals
};

struct ReconciledIncome {
    std::string idNumber;
    std::string name; // the ledger's; the export's for one only there
    std::string income;
    ReconcileStatus status = ReconcileStatus::kMatch;
    std::vector<Difference> differences; // for kDiffers, in kReturnHeadings' order after 姓名
};

struct Reconciliation {
    // The ledger's incomes in their order, then those only in the export in its order.
    std::vector<ReconciledIncome> people;
    std::array<std::size_t, kReconcileStatusCount> counts{}; // by status
    bool AllMatch() const { return counts[0] == people.size(); }
};

// Compares by 证件号码 (letters in either case) and 所得项目. Money compares to the cent, an empty
// cell as 0; names compare after trimming spaces. Rows of one person and income are added together
// on either side (a payment the client lists in parts), so an income filed twice differs.
Reconciliation Reconcile(std::span<const LedgerIncome> ours, const ClientReturn& theirs);

} // namespace ledger
