#include "core/LateFee.h"

#include "core/BillDate.h"

namespace calc {

namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (eras of 400 years).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace

bool IsValidDate(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
        day <= DaysInMonth(year, month);
}

CivilDay CivilDay::FromYmd(int year, int month, int day) { return CivilDay(DaysFromCivil(year, month, day)); }

bool CivilDay::Parse(std::string_view text, CivilDay& out)
{
    const std::optional<CalendarDate> date = ParseIsoDate(text);
    if (!date)
        return false;
    out = FromYmd(date->year, date->month, date->day);
    return true;
}

std::int64_t DaysOverdue(CivilDay due, CivilDay paid)
{
    const std::int64_t days = paid.Days() - due.Days();
    return days < 0 ? 0 : days;
}

LateFeeResult ComputeLateFee(long double amount, long double days, const TCalcParams& params)
{
    const long double rate = params.ZLJE;
    LateFeeResult r;
    r.fee = ((amount * days) * rate) / 100;
    r.total = r.fee + amount;
    return r;
}

} // namespace calc
