#include "core/BillDate.h"

#include "core/Capitals.h"

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// A month or day, 1..31: 零 in front of 1..9 and of 10, 20 and 30, and 壹拾 rather than 拾.
// Months 3..9 go without the 零: no stroke in front of them makes another month.
void AppendMonthOrDay(std::u16string& out, int n, bool isMonth)
{
    const int tens = n / 10, units = n % 10;
    const bool lead = units == 0 || tens == 0;
    if (lead && !(isMonth && tens == 0 && units >= 3))
        out += u'零';
    if (tens > 0) {
        out += kCapitalDigits[tens];
        out += u'拾';
    }
    if (units > 0)
        out += kCapitalDigits[units];
}

} // namespace

bool IsCalendarDate(const CalendarDate& d)
{
    return d.year >= 1 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
        d.day <= DaysInMonth(d.year, d.month);
}

std::optional<CalendarDate> ParseIsoDate(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    auto number = [&](std::size_t at, std::size_t n) {
        int value = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const CalendarDate date{number(0, 4), number(5, 2), number(8, 2)};
    if (!IsCalendarDate(date))
        return std::nullopt;
    return date;
}

std::u16string BillDateCapitals(const CalendarDate& date)
{
    std::u16string out;
    if (!IsCalendarDate(date))
        return out;
    for (int unit = 1000; unit > 0; unit /= 10)
        out += kCapitalDigits[date.year / unit % 10];
    out += u'年';
    AppendMonthOrDay(out, date.month, true);
    out += u'月';
    AppendMonthOrDay(out, date.day, false);
    out += u'日';
    return out;
}
