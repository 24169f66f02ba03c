#pragma once
// The payroll page, "四金及个税计算": the four social funds on a base, the income after the
// personal shares, the income tax on it and the income after tax.
//
// The functions take the page's fields as they read (the shown value, 0 when empty) and return
// the values the page writes, in full precision; a field rounds them for display, and every
// later read sees the rounded value (calc::ReadBack).
//
// The rules of one recalculation:
// - A change of the base recomputes the shares of every charged fund from it; a change of the
//   income keeps the shares as they are. New rates count as a change of the base.
// - Checking a fund's box charges it from the base; clearing it writes 0 into both its shares.
// - The results are written fund by fund (personal share, then company share), then the income
//   after the shares, the tax and the income after tax. The share and result fields start no
//   further recalculation, so the read-backs between these writes are all part of the result.
#include <array>
#include <cstdint>

#include "core/CalcParams.h"

namespace calc {

enum PayrollFund : int { kPension = 0, kMedical = 1, kUnemployment = 2, kHousingFund = 3 };
using ::kFundCount;

struct TTaxBracket {
    std::int32_t Lower;
    std::int32_t Upper; // not above Lower: no upper bound
    std::int32_t Rate; // percent
    std::int32_t QuickDeduction;
};

// Searched in this order; a row covers taxable amounts above Lower up to and including Upper.
extern const std::array<TTaxBracket, 9> TaxBrackets;
// Subtracted from the income after the personal shares before the brackets apply.
inline constexpr std::int32_t kTaxAllowance = 2000;

struct FundShares {
    long double personal = 0;
    long double company = 0;
};

// (base × rate) / 100 for both shares of one fund, rates widened exactly from float.
FundShares ComputeFundShares(long double base, int fund, const TCalcParams& params);

// The first bracket row covering `taxable`, or -1 (taxable not above 0, or NaN).
int FindTaxBracket(long double taxable);

// Income tax on the income after the personal shares (the full computed value): nothing up
// to and including the allowance, else (t × Rate) / 100 − QuickDeduction with t = A − 2000.
long double IncomeTax(long double afterDeductions);

struct PayrollInputs {
    long double income = 0; // income before tax (税前收入)
    long double base = 0; // the funds' base (四金基数)
    std::array<bool, kFundCount> charged{true, true, true, true}; // each fund's "计算" box
    // What the share fields read now, personal and company; used where the shares are not
    // recomputed.
    std::array<long double, kFundCount> personal{};
    std::array<long double, kFundCount> company{};
};

struct PayrollResult {
    // Rows whose two share fields are written; other rows keep their fields.
    std::array<bool, kFundCount> sharesWritten{};
    // Written values for the written rows; for the others the inputs as they were.
    std::array<long double, kFundCount> personal{};
    std::array<long double, kFundCount> company{};
    long double afterDeductions = 0; // 扣除四金后
    long double tax = 0; // 应交个税
    long double afterTax = 0; // 税后收入
};

// One recalculation: with recalcFunds the checked rows get fresh shares from the base first.
// The deduction uses each personal share as its field shows it.
PayrollResult ComputePayroll(const PayrollInputs& in, const TCalcParams& params, bool recalcFunds);

// A click on the "计算" box of `fund` (in.charged already holding its new state): a checked row
// gets its shares from the base, a cleared row gets 0 in both fields (shown empty); then the
// recalculation without recalcFunds.
PayrollResult ClickFundBox(const PayrollInputs& in, int fund, const TCalcParams& params);

// The page as it stands after its boxes were set as in `charged` and the income and the base
// were typed, in any order: cleared rows hold 0, checked rows follow the base.
PayrollResult PayrollFromInputs(long double income, long double base,
                                const std::array<bool, kFundCount>& charged, const TCalcParams& params);

} // namespace calc
