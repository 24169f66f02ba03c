// The rule for month m: the year's sums up to m, the basic deduction by the rows (or the 60,000
// and first-wages rules), the annual table on what is left, less relief and what earlier months
// withheld, never below 0.
#include "ledger/Rule.h"

#include <algorithm>

namespace ledger {

void PersonYearRule::SetOpening(const std::array<Cents, kOpeningFigureCount>& opening)
{
    FIncome = opening[kOpeningIncome] - opening[kOpeningTaxFree];
    FOpeningAllowance = opening[kOpeningAllowance];
    FSpecial = opening[kOpeningSpecial];
    FOther = opening[kOpeningOther];
    FRelief = opening[kOpeningRelief];
    FWithheld = opening[kOpeningWithheld];
}

MonthResult PersonYearRule::Add(const MonthFigures& row)
{
    const auto& a = row.amounts;
    ++FRows;
    FIncome += a[kIncome] - a[kTaxFree];
    FSpecial += a[kPension] + a[kMedical] + a[kUnemployment] + a[kHousingFund];
    FOther += a[kAnnuity] + a[kHealthInsurance] + a[kDeferredPension] + a[kOther] + a[kDonation];
    FRelief += a[kRelief];

    MonthResult r;
    r.cumulativeIncome = FIncome;
    if (row.lowIncome)
        r.cumulativeAllowance = iit::kBasicDeductionRules.lowIncomeYear;
    else if (row.firstWages)
        r.cumulativeAllowance = iit::kMonthlyAllowance * row.month;
    else
        r.cumulativeAllowance = FOpeningAllowance + iit::kMonthlyAllowance * FRows;
    r.cumulativeSpecial = FSpecial;
    r.cumulativeAdditional = a[kChildEducation] + a[kContinuingEducation] + a[kLoanInterest] + a[kRent] +
        a[kElderlyCare] + a[kInfantCare];
    r.cumulativeOther = FOther + a[kPrivatePension];
    const Cents taxable = r.cumulativeIncome - r.cumulativeAllowance - r.cumulativeSpecial -
        r.cumulativeAdditional - r.cumulativeOther;
    r.cumulativeTaxable = std::max<Cents>(0, taxable);
    if (const iit::TaxRow* bracket = iit::FindTaxRow(iit::kAnnualTaxTable, taxable)) {
        r.rate = bracket->rate;
        r.quickDeduction = bracket->quickDeduction;
    }
    r.cumulativeTax = iit::TaxOn(iit::kAnnualTaxTable, taxable);
    r.cumulativeRelief = FRelief;
    r.withheldBefore = FWithheld;
    r.tax = std::max<Cents>(0, r.cumulativeTax - r.cumulativeRelief - r.withheldBefore);
    FWithheld += r.tax;
    return r;
}

} // namespace ledger
