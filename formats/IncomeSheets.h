#pragma once
// The two sheets a month files beside its wages: the tax client's 全年一次性奖金收入 sheet (a
// year-end bonus taxed on its own by the monthly table) and its 劳务报酬所得 sheet (labour paid
// per payment, not by the cumulative method). Read like the pay sheet (PaySheet.h): columns by
// heading, every cell checked, every bad one listed. And each one's tax by the program's rules.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/ComprehensiveIncome.h"
#include "formats/PaySheet.h"

namespace ledger {

enum BonusAmount {
    kBonus, // 全年一次性奖金额
    kBonusTaxFree, // 免税收入
    kBonusOther, // 其他
    kBonusDonation, // 准予扣除的捐赠额
    kBonusRelief, // 减免税额
    kBonusTreatyRelief, // 协定减免
    kBonusAmountCount
};
extern const std::array<AmountColumn, kBonusAmountCount> kBonusColumns;

enum LabourAmount {
    kLabourIncome, // 收入
    kLabourTaxFree, // 免税收入
    kLabourHealthInsurance, // 商业健康保险
    kLabourDeferredPension, // 税延养老保险
    kLabourOther, // 其他
    kLabourTaxes, // 允许扣除的税费
    kLabourRelief, // 减免税额
    kLabourTreatyRelief, // 协定减免
    kLabourAmountCount
};
extern const std::array<AmountColumn, kLabourAmountCount> kLabourColumns;

struct BonusRow : Person {
    std::array<Cents, kBonusAmountCount> amounts{};
};

struct LabourRow : Person {
    std::string kind; // 所得项目, one the rules tax per payment (LabourKind)
    std::array<Cents, kLabourAmountCount> amounts{};
};

// Throws SheetError when no row holds both 姓名 and 证件号码, or a required column is missing. A
// person stands once on a bonus sheet; on a labour sheet as often as they were paid.
ParsedSheet<BonusRow> ParseBonusSheet(const Sheet& sheet);
ParsedSheet<LabourRow> ParseLabourSheet(const Sheet& sheet);

// The 所得项目 of the labour sheet that are taxed per payment as labour (公告2018年第61号);
// nothing for any other, such as the commissions the cumulative method takes.
std::optional<iit::PaymentKind> LabourKind(std::string_view item);

// A bonus taxed on its own: the monthly table's row for a twelfth of the taxable amount (the
// bonus less 免税收入, 其他 and 准予扣除的捐赠额, as the tax client takes them), applied to the
// whole of it; then 减免税额 and 协定减免 come off the tax.
struct BonusTaxFigures {
    Cents bonus = 0, taxFree = 0, other = 0, donation = 0;
    Cents taxable = 0; // 应纳税所得额
    int rate = 0; // whole percent
    Cents quickDeduction = 0;
    Cents taxDue = 0; // 应纳税额
    Cents relief = 0; // 减免税额 and 协定减免, as far as they go
    Cents tax = 0; // 应扣缴税额
};
BonusTaxFigures BonusTaxOf(const std::array<Cents, kBonusAmountCount>& amounts);

// One labour payment: a person's rows of one 所得项目 in one month, added together. Its
// deductions come off the income before the expense (800, or 20 % above 4,000) leaves the
// 收入额; 减免税额 and 协定减免 come off the tax.
struct LabourTaxFigures {
    Cents income = 0; // 收入
    Cents taxFree = 0; // 免税收入
    Cents deductions = 0; // 商业健康保险, 税延养老保险, 其他 and 允许扣除的税费
    Cents expense = 0; // 费用
    Cents incomeAmount = 0; // 收入额 = 应纳税所得额
    int rate = 0;
    Cents quickDeduction = 0;
    Cents taxDue = 0; // 应纳税额
    Cents relief = 0;
    Cents tax = 0; // 应扣缴税额
};
LabourTaxFigures LabourTaxOf(iit::PaymentKind kind, const std::array<Cents, kLabourAmountCount>& amounts);

} // namespace ledger
