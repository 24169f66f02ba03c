#pragma once
// The late-fee page, "滞纳金计算": the late fee on an amount paid after its due date.
//
// A change of either date sets the day count to DaysOverdue of the two dates; a typed day count
// stands until the next change of a date. Every change of the amount, the day count or the rate
// recomputes the fee and the total from what the fields show (ComputeLateFee); recomputing twice
// from the same fields gives the same result, so the order of those changes does not matter.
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
    long double fee = 0; // 滞纳金额
    long double total = 0; // 合计金额: the full fee plus the amount, not the shown fee
};

// ((amount × days) × rate) / 100, the rate (ZLJE) a percentage of the amount per day.
LateFeeResult ComputeLateFee(long double amount, long double days, const TCalcParams& params);

} // namespace calc
