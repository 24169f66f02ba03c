/*
 * Works out the fund shares, the tax and the income left after both. ComputePayroll does the whole
 * chain; ClickFundBox and PayrollFromInputs prepare its inputs, then adjust which rows count as
 * written. Results keep full precision, while freshly computed amounts pass through ReadBack
 * before they are deducted, so the order of computing, reading back and subtracting affects the
 * outcome.
 */
#include "core/Payroll.h"

#include "core/CalcField.h"

namespace calc {

// QuickDeduction lets one rate apply to the whole amount and keeps the tax continuous at each
// bound: at 500, 5% gives 25, and 10% less 25 gives 25 too. Changing a bound or a rate means
// recomputing the deductions from that row on.
const std::array<TTaxBracket, 9> TaxBrackets{{
    {0, 500, 5, 0},
    {500, 2000, 10, 25},
    {2000, 5000, 15, 125},
    {5000, 20000, 20, 375},
    {20000, 40000, 25, 1375},
    {40000, 60000, 30, 3375},
    {60000, 80000, 35, 6375},
    {80000, 100000, 40, 10375},
    {100000, 0, 45, 15375},
}};

FundShares ComputeFundShares(long double base, int fund, const TCalcParams& params)
{
    // Tested before the rate lookups, so a fund out of range gets zero shares.
    if (fund < 0 || fund >= kFundCount)
        return {};
    const long double personalRate = params.*PersonalRate(fund).field;
    const long double companyRate = params.*CompanyRate(fund).field;
    return {(base * personalRate) / 100, (base * companyRate) / 100};
}

int FindTaxBracket(long double taxable)
{
    for (std::size_t i = 0; i < TaxBrackets.size(); ++i) {
        const TTaxBracket& row = TaxBrackets[i];
        const long double lower = row.Lower;
        const long double upper = row.Upper;
        // Exactly 500 stays in the first row. The last row's Upper of 0 is not above its Lower,
        // which leaves it open-ended.
        if (taxable > lower && (row.Upper <= row.Lower || taxable <= upper))
            return static_cast<int>(i);
    }
    return -1;
}

long double IncomeTax(long double afterDeductions)
{
    // Written as a negation so that NaN also gives 0.
    if (!(afterDeductions > kTaxAllowance))
        return 0;
    const long double taxable = afterDeductions - kTaxAllowance;
    const int row = FindTaxBracket(taxable);
    if (row < 0)
        return 0; // the rows leave no gap above 0; kept for safety
    const TTaxBracket& b = TaxBrackets[static_cast<std::size_t>(row)];
    // For 5000 after deductions, 3000 is taxable and falls in the 15% row: 450 - 125 = 325.
    return (taxable * static_cast<long double>(b.Rate)) / 100 - static_cast<long double>(b.QuickDeduction);
}

PayrollResult ComputePayroll(const PayrollInputs& in, const TCalcParams& params, bool recalcFunds)
{
    PayrollResult r;
    r.personal = in.personal;
    r.company = in.company;
    // What each share field reads after this run's writes.
    std::array<long double, kFundCount> personalShown = in.personal;
    if (recalcFunds) {
        for (int fund = 0; fund < kFundCount; ++fund) {
            const auto i = static_cast<std::size_t>(fund);
            // An uncharged fund keeps its input shares, and its personal share is still deducted
            // below.
            if (!in.charged[i])
                continue;
            const FundShares s = ComputeFundShares(in.base, fund, params);
            r.sharesWritten[i] = true;
            r.personal[i] = s.personal;
            r.company[i] = s.company;
            personalShown[i] = ReadBack(s.personal, kMoneyResultField);
        }
    }

    long double a = in.income;
    for (long double share : personalShown)
        a -= share;
    r.afterDeductions = a;
    // The tax is decided on the computed value, the after-tax income on the two shown ones.
    r.tax = IncomeTax(a);
    r.afterTax = ReadBack(r.afterDeductions, kMoneyResultField) - ReadBack(r.tax, kMoneyResultField);
    return r;
}

PayrollResult ClickFundBox(const PayrollInputs& in, int fund, const TCalcParams& params)
{
    // An unknown fund gives a plain recalculation with no row marked as written.
    if (fund < 0 || fund >= kFundCount)
        return ComputePayroll(in, params, false);
    const auto i = static_cast<std::size_t>(fund);
    FundShares written; // a cleared row is written 0 and 0
    if (in.charged[i])
        written = ComputeFundShares(in.base, fund, params);

    PayrollInputs after = in;
    // ComputePayroll deducts input shares as they are when it does not recompute them, so they
    // must be read back here first.
    after.personal[i] = ReadBack(written.personal, kMoneyResultField);
    after.company[i] = ReadBack(written.company, kMoneyResultField);
    PayrollResult r = ComputePayroll(after, params, false);
    r.sharesWritten[i] = true;
    // The result so far holds the read-back shares; the full values replace them, for the field to
    // round itself.
    r.personal[i] = written.personal;
    r.company[i] = written.company;
    return r;
}

PayrollResult PayrollFromInputs(long double income, long double base,
                                const std::array<bool, kFundCount>& charged, const TCalcParams& params)
{
    // The shares start at 0, so cleared rows deduct nothing.
    PayrollInputs in;
    in.income = income;
    in.base = base;
    in.charged = charged;
    // Cleared rows were written 0 by their click; the base then fills the checked ones.
    PayrollResult r = ComputePayroll(in, params, true);
    for (std::size_t i = 0; i < charged.size(); ++i) {
        if (!charged[i])
            r.sharesWritten[i] = true; // written 0 by the click
    }
    return r;
}

} // namespace calc
