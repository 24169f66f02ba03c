#pragma once
// A month of a year, as the ledger keys its months and the contribution rules date their periods:
// "2024-05". The one month type of the program.
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace ledger {

struct YearMonth {
    int year = 0;
    int month = 0; // 1..12
    auto operator<=>(const YearMonth&) const = default;
};

// "YYYY-MM", year 1000..9999, month 01..12; nothing for anything else.
std::optional<YearMonth> ParseYearMonth(std::string_view text);
std::string YearMonthText(YearMonth month);

} // namespace ledger
