#pragma once
// The date of a bill or cheque (出票日期) in capital numerals, by the rules banks hold tellers
// to: the year digit by digit, and a 零 or 壹拾 in front of the months and days that could
// otherwise be altered by adding a stroke (壹月 to 壹拾壹月).
#include <optional>
#include <string>
#include <string_view>

struct CalendarDate {
    int year = 0; // 1..9999
    int month = 0; // 1..12
    int day = 0; // 1..31

    friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

// True for a day of the Gregorian calendar (leap years by the 4, 100 and 400 rule) from the
// year 1 to 9999.
bool IsCalendarDate(const CalendarDate& date);

// "2026-01-15": four digits, two, two, as ISO 8601 writes a date. Nothing for any other text
// or for a day the calendar does not have (2026-02-29).
std::optional<CalendarDate> ParseIsoDate(std::string_view text);

// 2026-01-15 gives 贰零贰陆年零壹月壹拾伍日. The year is spelled digit by digit with four
// digits, as it is written in figures (0999 gives 零玖玖玖年). Empty for a date that
// IsCalendarDate refuses.
std::u16string BillDateCapitals(const CalendarDate& date);
