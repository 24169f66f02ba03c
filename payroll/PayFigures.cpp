/*
 * Turns stored amounts into the inputs of the cumulative rule, keeping amounts of the month alone
 * apart from those already summed since January. Nothing is taxed or checked here.
 */
#include "payroll/PayFigures.h"

namespace ledger {

iit::MonthFigures PayFigures(int month, const std::array<Cents, kPayAmountCount>& a, bool lowIncome,
                             bool firstWages)
{
    iit::MonthFigures f;
    f.month = month;
    f.income = a[kIncome];
    f.exemptIncome = a[kTaxFree];
    // Special() combines the four contributions, which are this month's alone.
    f.special = iit::PersonalShares{a[kPension], a[kMedical], a[kUnemployment], a[kHousingFund]}.Special();
    // The sheet's six additional deductions and 个人养老金 are the year's so far already.
    f.additionalSoFar = a[kChildEducation] + a[kContinuingEducation] + a[kLoanInterest] + a[kRent] +
        a[kElderlyCare] + a[kInfantCare];
    f.other = a[kAnnuity] + a[kHealthInsurance] + a[kDeferredPension] + a[kOther] + a[kDonation];
    // Kept out of `other` because it is a running total: 1,000 in January and 2,000 in February
    // mean 2,000 so far, not 3,000.
    f.otherSoFar = a[kPrivatePension];
    f.relief = a[kRelief];
    // The 60,000 rule covers the whole year, first wages or not.
    f.deduction = lowIncome ? iit::BasicDeduction::kLowIncome
        : firstWages        ? iit::BasicDeduction::kFirstWages
                            : iit::BasicDeduction::kMonthsEmployed;
    return f;
}

iit::OpeningFigures OpeningFiguresOf(const std::array<Cents, kOpeningFigureCount>& figures)
{
    iit::OpeningFigures o;
    o.income = figures[kOpeningIncome];
    o.exemptIncome = figures[kOpeningTaxFree];
    o.allowance = figures[kOpeningAllowance];
    o.special = figures[kOpeningSpecial];
    o.other = figures[kOpeningOther];
    o.relief = figures[kOpeningRelief];
    o.withheld = figures[kOpeningWithheld];
    return o;
}

} // namespace ledger
