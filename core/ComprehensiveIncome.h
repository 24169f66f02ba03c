#pragma once
// Comprehensive income (综合所得) besides wages: the tax withheld on each payment for labour
// (劳务报酬), author's fees (稿酬) and royalties (特许权使用费), and the annual settlement
// (年度汇算) of a year's comprehensive income.
//
// Money is exact cents (core/Money.h). On the way from the inputs to the results
// amounts are held in hundredths of a cent, where every percentage of these rules is exact; only
// a tax and a shown amount are rounded, half up, to the cent.
#include <string_view>

#include "core/Withholding.h"

namespace iit {

enum class PaymentKind { kLabour, kAuthor, kRoyalty };

// "劳务报酬", "稿酬" or "特许权使用费" (UTF-8).
std::string_view PaymentKindText(PaymentKind kind);

// The withholding on one payment (国家税务总局公告2018年第61号, art. 8), and the day it applies from.
struct PaymentRules {
    std::string_view effectiveFrom;
    Cents fixedExpenseUpTo; // a payment up to this has the fixed expense
    Cents fixedExpense;
    int expensePercent; // the expense of a larger payment, percent of it
    int authorPercent; // author's fees: the income amount counts at this percent
    int flatRate; // author's fees and royalties: the rate on the income amount
    TaxTable labourTable; // labour: rate and quick deduction by the income amount
};
extern const PaymentRules kPaymentRules;

struct PaymentTax {
    PaymentKind kind = PaymentKind::kLabour;
    Cents amount = 0; // the payment
    Cents expense = 0; // 费用, shown
    Cents incomeAmount = 0; // 收入额: the payment less the expense (× 70 % for author's fees), shown
    int rate = 0; // whole percent; 0 while the income amount is 0
    Cents quickDeduction = 0;
    Cents tax = 0;
};

// Throws std::invalid_argument for an amount outside 0..kMaxMoney.
PaymentTax ComputePaymentTax(PaymentKind kind, Cents amount);

// Where a year-end bonus goes in the settlement: taxed on its own by the monthly table
// (单独计税) or joined to the comprehensive income (并入综合所得).
enum class BonusMethod { kSeparate, kCombined };

// The annual settlement's rules (国家税务总局令第57号), and the day the latest of them applies from.
struct SettlementRules {
    std::string_view effectiveFrom;
    int incomePercent; // labour, author's fees and royalties count at this percent (no 800 rule)
    int authorPercent; // author's fees then at this percent of that
    Cents basicDeduction; // the year's 减除费用
    Cents pensionMax; // 个人养老金 contributions deducted at most (财政部 税务总局公告2022年第34号)
    // Owing, the person need not file (免于汇算) with a gross income up to exemptIncomeMax or a
    // balance up to exemptBalanceMax (财政部 税务总局公告2023年第32号).
    Cents exemptIncomeMax;
    Cents exemptBalanceMax;
};
extern const SettlementRules kSettlementRules;

// One year's figures, each the year's total.
struct AnnualInput {
    Cents wages = 0; // 工资薪金
    Cents labour = 0; // 劳务报酬, gross
    Cents author = 0; // 稿酬, gross
    Cents royalty = 0; // 特许权使用费, gross
    Cents bonus = 0; // 全年一次性奖金
    BonusMethod bonusMethod = BonusMethod::kSeparate;
    Cents special = 0; // 专项扣除: the personal social-insurance and housing-fund shares
    Cents additional = 0; // 专项附加扣除
    Cents other = 0; // 其他扣除
    Cents pension = 0; // 个人养老金 contributions
    Cents prepaid = 0; // the tax already withheld on the comprehensive income
};

// What the person has to do: get money back, pay, nothing (免于汇算), or nothing owed either way.
enum class Filing { kRefund, kPay, kExempt, kNone };

// What the person has to do, as the page and talvex-calc say it: "申请退税", ... (UTF-8).
std::string_view FilingText(Filing filing);
// Its key in talvex-calc's csv and json: "refund", "pay", "exempt" or "none".
std::string_view FilingKey(Filing filing);

struct AnnualSettlement {
    Cents income = 0; // gross comprehensive income, a joined bonus included, before any expense
    // The three payments' kinds as they count (shown): 80 %, 80 % × 70 %, 80 %.
    Cents labourAmount = 0;
    Cents authorAmount = 0;
    Cents royaltyAmount = 0;
    Cents incomeAmount = 0; // 收入额: wages, the three above and a joined bonus (shown)
    Cents basicDeduction = 0; // 60,000
    Cents pensionDeduction = 0; // the pension contributions as deducted
    Cents deductions = 0; // everything taken off the income amount, the 60,000 included
    Cents taxable = 0; // 应纳税所得额, shown; 0 when the deductions reach the income amount
    int rate = 0; // whole percent; 0 while nothing is taxable
    Cents quickDeduction = 0;
    Cents tax = 0; // by the annual table
    Cents bonusTax = 0; // the bonus's separate tax; 0 without a bonus or when it is joined
    Cents prepaid = 0;
    Cents balance = 0; // tax − prepaid: above 0 owed, below 0 to get back
    Filing filing = Filing::kNone;
};

// Throws std::invalid_argument for an amount outside 0..kMaxMoney.
AnnualSettlement ComputeAnnualSettlement(const AnnualInput& in);

} // namespace iit
