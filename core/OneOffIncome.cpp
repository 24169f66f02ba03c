#include "core/OneOffIncome.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/FineMoney.h"

namespace iit {

const SeveranceRules kSeveranceRules{.effectiveFrom = "2019-01-01", .exemptYears = 3};
const EarlyRetirementRules kEarlyRetirementRules{.effectiveFrom = "2019-01-01",
                                                 .yearlyDeduction = Yuan(60000)};
const InternalRetirementRules kInternalRetirementRules{.effectiveFrom = "2019-01-01",
                                                       .monthlyDeduction = kMonthlyAllowance};
const EquityRules kEquityRules{.effectiveFrom = "2019-01-01", .until = "2027-12-31"};
const NonResidentRules kNonResidentRules{
    .effectiveFrom = "2019-01-01",
    .monthlyDeduction = kMonthlyAllowance,
    .bonusMonths = 6,
    .incomePercent = 80,
    .authorPercent = 70,
};

namespace {

void CheckSpan(int count, const char* what)
{
    if (count < 1)
        throw std::invalid_argument(std::string(what) + " must be at least 1");
}

// amount ÷ n, half up to the cent; amount is not negative, n at least 1.
Cents DivideHalfUp(Cents amount, std::int64_t n) { return (2 * amount + n) / (2 * n); }

// amount ÷ n, rounded up; amount is not negative. For a whole x, amount ÷ n ≤ x exactly when
// this is, and amount ÷ n > x exactly when this is: a row looked up on it is the row of the
// exact quotient.
Cents DivideUp(Cents amount, std::int64_t n) { return amount / n + (amount % n != 0); }

// amount × rate %, half up to the cent; amount is not negative.
Cents PercentOf(Cents amount, int rate) { return (amount * rate + 50) / 100; }

} // namespace

std::string_view OneOffKindText(OneOffKind kind)
{
    switch (kind) {
    case OneOffKind::kSeverance:
        return "解除劳动关系一次性补偿收入";
    case OneOffKind::kEarlyRetirement:
        return "提前退休一次性补贴";
    case OneOffKind::kInternalRetirement:
        return "内部退养一次性收入";
    case OneOffKind::kEquity:
        return "上市公司股权激励";
    case OneOffKind::kNonResidentWages:
        return "非居民个人工资薪金";
    case OneOffKind::kNonResidentBonus:
        return "非居民个人数月奖金";
    case OneOffKind::kNonResidentPayment:
        break;
    }
    return "非居民个人劳务报酬、稿酬、特许权使用费";
}

SeveranceTax ComputeSeveranceTax(Cents amount, Cents averageWage)
{
    CheckAmount(amount);
    CheckAmount(averageWage);
    SeveranceTax t;
    t.amount = amount;
    t.averageWage = averageWage;
    t.exempt = std::min(amount, averageWage * kSeveranceRules.exemptYears);
    t.taxable = amount - t.exempt;
    if (const TaxRow* row = FindTaxRow(kAnnualTaxTable, t.taxable)) {
        t.rate = row->rate;
        t.quickDeduction = row->quickDeduction;
    }
    t.tax = TaxOn(kAnnualTaxTable, t.taxable);
    return t;
}

EarlyRetirementTax ComputeEarlyRetirementTax(Cents amount, int years)
{
    CheckAmount(amount);
    CheckSpan(years, "years");
    EarlyRetirementTax t;
    t.amount = amount;
    t.years = years;
    t.perYear = DivideHalfUp(amount, years);
    // N years' taxable shares together: the rate is on one of them, the tax on all N.
    const Cents taxable = amount - kEarlyRetirementRules.yearlyDeduction * years;
    if (const TaxRow* row = FindTaxRow(kAnnualTaxTable, taxable, years)) {
        t.taxablePerYear = DivideHalfUp(taxable, years);
        t.rate = row->rate;
        t.quickDeduction = row->quickDeduction;
        t.tax = PercentOf(taxable, row->rate) - row->quickDeduction * years;
    }
    return t;
}

InternalRetirementTax ComputeInternalRetirementTax(Cents amount, int months, Cents wage)
{
    CheckAmount(amount);
    CheckAmount(wage);
    CheckSpan(months, "months");
    const Cents deduction = kInternalRetirementRules.monthlyDeduction;
    InternalRetirementTax t;
    t.amount = amount;
    t.months = months;
    t.wage = wage;
    // Rounded up, the month's share gives the exact share's row; M × the wage could leave 64 bits.
    if (const TaxRow* row = FindTaxRow(kMonthlyTaxTable, DivideUp(amount, months) + wage - deduction)) {
        t.base = DivideHalfUp(amount, months) + wage - deduction;
        t.rate = row->rate;
        t.quickDeduction = row->quickDeduction;
        // The base is above 0, so is wage + amount − deduction.
        t.taxWithWage = PercentOf(wage + amount - deduction, row->rate) - row->quickDeduction;
    }
    t.taxOnWage = TaxOn(kMonthlyTaxTable, wage - deduction);
    t.tax = std::max<Cents>(0, t.taxWithWage - t.taxOnWage);
    return t;
}

EquityTax ComputeEquityTax(Cents amount, Cents earlier, Cents earlierTax)
{
    CheckAmount(amount);
    CheckAmount(earlier);
    CheckAmount(earlierTax);
    EquityTax t;
    t.amount = amount;
    t.earlier = earlier;
    t.total = amount + earlier;
    if (const TaxRow* row = FindTaxRow(kAnnualTaxTable, t.total)) {
        t.rate = row->rate;
        t.quickDeduction = row->quickDeduction;
    }
    t.taxTotal = TaxOn(kAnnualTaxTable, t.total);
    t.earlierTax = earlierTax;
    t.tax = std::max<Cents>(0, t.taxTotal - earlierTax);
    return t;
}

NonResidentWagesTax ComputeNonResidentWagesTax(Cents wages)
{
    CheckAmount(wages);
    NonResidentWagesTax t;
    t.amount = wages;
    const Cents taxable = wages - kNonResidentRules.monthlyDeduction;
    if (const TaxRow* row = FindTaxRow(kMonthlyTaxTable, taxable)) {
        t.taxable = taxable;
        t.rate = row->rate;
        t.quickDeduction = row->quickDeduction;
        t.tax = TaxOn(kMonthlyTaxTable, taxable);
    }
    return t;
}

NonResidentBonusTax ComputeNonResidentBonusTax(Cents bonus)
{
    CheckAmount(bonus);
    const int months = kNonResidentRules.bonusMonths;
    NonResidentBonusTax t;
    t.amount = bonus;
    t.perMonth = DivideHalfUp(bonus, months);
    if (const TaxRow* row = FindTaxRow(kMonthlyTaxTable, bonus, months)) {
        t.rate = row->rate;
        t.quickDeduction = row->quickDeduction;
        t.tax = PercentOf(bonus, row->rate) - row->quickDeduction * months;
    }
    return t;
}

NonResidentPaymentTax ComputeNonResidentPaymentTax(PaymentKind kind, Cents amount)
{
    using namespace fine;
    CheckAmount(amount);
    const NonResidentRules& rules = kNonResidentRules;
    Fine income = PercentOfFine(ToFine(amount), rules.incomePercent);
    if (kind == PaymentKind::kAuthor)
        income = PercentOfFine(income, rules.authorPercent);

    NonResidentPaymentTax t;
    t.kind = kind;
    t.amount = amount;
    t.incomeAmount = RoundToCent(income);
    if (const TaxRow* row = FindTaxRow(kMonthlyTaxTable, income, kFinePerCent)) {
        t.rate = row->rate;
        t.quickDeduction = row->quickDeduction;
        t.tax = TaxOnFine(row, income);
    }
    return t;
}

} // namespace iit
