#pragma once
// The tax of the two incomes a month files beside its wages: a year-end bonus taxed on its own
// (全年一次性奖金, by the monthly table) and a labour payment taxed per payment (劳务报酬所得).
#include <optional>
#include <string_view>

#include "core/ComprehensiveIncome.h"
#include "core/Money.h"

namespace iit {

// A bonus taxed on its own: the monthly table's row for a twelfth of the taxable amount (the
// bonus less 免税收入, 其他 and 准予扣除的捐赠额, as the tax client takes them), applied to the
// whole of it; then the reliefs (减免税额 and 协定减免) come off the tax.
struct BonusTaxFigures {
    Cents bonus = 0, taxFree = 0, other = 0, donation = 0;
    Cents taxable = 0; // 应纳税所得额
    int rate = 0; // whole percent
    Cents quickDeduction = 0;
    Cents taxDue = 0; // 应纳税额
    Cents relief = 0; // 减免税额 and 协定减免, as far as they go
    Cents tax = 0; // 应扣缴税额
};
BonusTaxFigures BonusSheetTax(Cents bonus, Cents taxFree, Cents other, Cents donation, Cents reliefs);

// One labour payment: its deductions come off the income before the expense (800, or 20 % above
// 4,000) leaves the 收入额; the reliefs come off the tax.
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
// The 所得项目 of the labour sheet that are taxed per payment as labour (公告2018年第61号);
// nothing for any other, such as the commissions the cumulative method takes.
std::optional<PaymentKind> LabourKind(std::string_view item);

LabourTaxFigures LabourSheetTax(PaymentKind kind, Cents income, Cents taxFree, Cents deductions,
                                Cents reliefs);

} // namespace iit
