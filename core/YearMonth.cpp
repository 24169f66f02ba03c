#include "core/YearMonth.h"

namespace ledger {

std::optional<YearMonth> ParseYearMonth(std::string_view text)
{
    if (text.size() != 7 || text[4] != '-')
        return std::nullopt;
    int value[2] = {0, 0};
    for (std::size_t i = 0; i < 7; ++i) {
        if (i == 4)
            continue;
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        int& v = value[i < 4 ? 0 : 1];
        v = v * 10 + (text[i] - '0');
    }
    if (value[0] < 1000 || value[1] < 1 || value[1] > 12)
        return std::nullopt;
    return YearMonth{value[0], value[1]};
}

std::string YearMonthText(YearMonth month)
{
    std::string text = std::to_string(month.year) + "-";
    if (month.month < 10)
        text += '0';
    return text + std::to_string(month.month);
}

} // namespace ledger
