#pragma once
// One-off incomes taxed on their own, outside the cumulative method: a severance
// (解除劳动关系一次性补偿收入), the lump sum of an early retirement (提前退休一次性补贴) or of an
// internal retirement (内部退养一次性收入), a listed company's equity incentives (上市公司股权激励),
// and what a non-resident (非居民个人) is paid: wages, a bonus for several months, labour,
// author's fees and royalties.
//
// Money is exact cents (core/Money.h); nothing is rounded on the way. A tax, and a per-year or
// per-month figure shown, is rounded half up to the cent at the end. A taxable amount at or below
// 0 has no tax and no row: rate 0, quick deduction 0, and it is shown as 0.
#include <string_view>

#include "core/ComprehensiveIncome.h"
#include "core/Withholding.h"

namespace iit {

enum class OneOffKind {
    kSeverance,
    kEarlyRetirement,
    kInternalRetirement,
    kEquity,
    kNonResidentWages,
    kNonResidentBonus,
    kNonResidentPayment, // labour, author's fees or royalties (PaymentKind)
};

// Its name as the tax forms give it: "解除劳动关系一次性补偿收入", ... (UTF-8).
std::string_view OneOffKindText(OneOffKind kind);

// Each rule's figures and the day it applies from; a change of law is an edit of these.
struct SeveranceRules { // 财税〔2018〕164号 五(一), annual table
    std::string_view effectiveFrom;
    int exemptYears; // exempt up to this many times the local average yearly wage of the year before
};
struct EarlyRetirementRules { // 164号 五(二), annual table
    std::string_view effectiveFrom;
    Cents yearlyDeduction; // taken off each year's share
};
struct InternalRetirementRules { // 164号 五(三), 国税发〔1999〕58号, monthly table
    std::string_view effectiveFrom;
    Cents monthlyDeduction;
};
struct EquityRules { // 164号 二, 财政部 税务总局公告2023年第25号, annual table
    std::string_view effectiveFrom;
    std::string_view until; // taxed on its own up to this day
};
struct NonResidentRules { // 国家税务总局公告2019年第35号, monthly table
    std::string_view effectiveFrom;
    Cents monthlyDeduction; // off the month's wages, and nothing else
    int bonusMonths; // a bonus for several months is spread over this many
    int incomePercent; // labour, author's fees and royalties count at this percent of the payment
    int authorPercent; // author's fees then at this percent of that
};
extern const SeveranceRules kSeveranceRules;
extern const EarlyRetirementRules kEarlyRetirementRules;
extern const InternalRetirementRules kInternalRetirementRules;
extern const EquityRules kEquityRules;
extern const NonResidentRules kNonResidentRules;

struct SeveranceTax {
    Cents amount = 0;
    Cents averageWage = 0; // the local average yearly wage of the year before
    Cents exempt = 0; // the part up to 3 × averageWage
    Cents taxable = 0;
    int rate = 0; // whole percent
    Cents quickDeduction = 0;
    Cents tax = 0;
};

struct EarlyRetirementTax {
    Cents amount = 0;
    int years = 0; // N: whole years from the retirement to the statutory age
    Cents perYear = 0; // amount ÷ N, shown
    Cents taxablePerYear = 0; // amount ÷ N − 60,000, shown
    int rate = 0;
    Cents quickDeduction = 0;
    Cents tax = 0; // (taxablePerYear × rate − quick) × N
};

struct InternalRetirementTax {
    Cents amount = 0;
    int months = 0; // M: months to the statutory age
    Cents wage = 0; // W: that month's wage
    Cents base = 0; // amount ÷ M + W − 5,000, which gives the rate; shown
    int rate = 0;
    Cents quickDeduction = 0;
    Cents taxWithWage = 0; // (W + amount − 5,000) × rate − quick
    Cents taxOnWage = 0; // the monthly table on W − 5,000
    Cents tax = 0; // taxWithWage − taxOnWage, never below 0
};

struct EquityTax {
    Cents amount = 0; // this grant
    Cents earlier = 0; // the year's earlier grants at this employer
    Cents total = 0;
    int rate = 0; // on the total
    Cents quickDeduction = 0;
    Cents taxTotal = 0; // the table on the total
    Cents earlierTax = 0; // withheld on the earlier grants
    Cents tax = 0; // taxTotal − earlierTax, never below 0
};

struct NonResidentWagesTax {
    Cents amount = 0; // the month's wages
    Cents taxable = 0; // less 5,000
    int rate = 0;
    Cents quickDeduction = 0;
    Cents tax = 0;
};

struct NonResidentBonusTax {
    Cents amount = 0;
    Cents perMonth = 0; // amount ÷ 6, shown
    int rate = 0;
    Cents quickDeduction = 0;
    Cents tax = 0; // (perMonth × rate − quick) × 6
};

struct NonResidentPaymentTax {
    PaymentKind kind = PaymentKind::kLabour;
    Cents amount = 0; // the payment
    Cents incomeAmount = 0; // 收入额: 80 % of it (× 70 % for author's fees), shown
    int rate = 0;
    Cents quickDeduction = 0;
    Cents tax = 0;
};

// Each throws std::invalid_argument for an amount outside 0..kMaxMoney, or years or months below 1.
SeveranceTax ComputeSeveranceTax(Cents amount, Cents averageWage);
EarlyRetirementTax ComputeEarlyRetirementTax(Cents amount, int years);
InternalRetirementTax ComputeInternalRetirementTax(Cents amount, int months, Cents wage);
EquityTax ComputeEquityTax(Cents amount, Cents earlier = 0, Cents earlierTax = 0);
NonResidentWagesTax ComputeNonResidentWagesTax(Cents wages);
NonResidentBonusTax ComputeNonResidentBonusTax(Cents bonus);
NonResidentPaymentTax ComputeNonResidentPaymentTax(PaymentKind kind, Cents amount);

} // namespace iit
