#pragma once
// Page 2, "滞纳金计算": the late fee on an amount paid after its due date.
//
// How the page's handlers use these functions:
//   edtYJRQChange (both date pickers)
//       edtZLTS = DaysOverdue(DayNumber of edtYJRQ, DayNumber of edtSJRQ), then UpdateLateFee.
//       Writing edtZLTS raises edtZLTSChange when its text changes, which runs UpdateLateFee
//       first; both runs read the same fields, so the net effect is one UpdateLateFee.
//   UpdateLateFee (also edtYJJEChange, edtZLTSChange, ApplySettingsPage after a new rate)
//       r = ComputeLateFee(edtYJJE.FloatValue, edtZLTS.FloatValue, CalcParams);
//       edtZLJE = r.fee, then edtHJJE = r.total (neither field has a change handler).
// A typed day count stands until the next change of either date.
#include <cstdint>
#include <string_view>

#include "core/CalcParams.h"

namespace calc {

// A calendar day, counted in days since 1970-01-01 (proleptic Gregorian calendar); the
// picker's time of day plays no part.
class CivilDay {
public:
    constexpr CivilDay() = default;
    static constexpr CivilDay FromDays(std::int64_t days) { return CivilDay(days); }
    // y/m/d must be a valid date (IsValidDate).
    static CivilDay FromYmd(int year, int month, int day);
    // "YYYY-MM-DD" (year 1 to 9999); false for anything else or an impossible date.
    static bool Parse(std::string_view text, CivilDay& out);

    constexpr std::int64_t Days() const { return FDays; }
    friend constexpr auto operator<=>(CivilDay, CivilDay) = default;

private:
    constexpr explicit CivilDay(std::int64_t days) : FDays(days) {}
    std::int64_t FDays = 0;
};

bool IsValidDate(int year, int month, int day);

// Whole days from the due day to the day paid; a payment on or before the due day gives 0.
std::int64_t DaysOverdue(CivilDay due, CivilDay paid);

struct LateFeeResult {
    long double fee = 0; // edtZLJE
    long double total = 0; // edtHJJE: the full fee plus the amount, not the shown fee
};

// ((amount × days) × ZLJE) / 100: ZLJE is a percentage of the amount per day.
LateFeeResult ComputeLateFee(long double amount, long double days, const TCalcParams& params);

} // namespace calc
