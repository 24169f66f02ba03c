// The rules' values as their file writes them and as a share is worked from them: months,
// rates in millionths, the rounding of a share.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "payroll/ContributionRules.h"

namespace payrun {

namespace {
constexpr std::int64_t kWhole = 1000000; // millionths in 100 %
} // namespace

// Negative when `second` is the earlier month. From 2024-11 to 2025-02 it gives 12 + (2 − 11) = 3.
int MonthsBetween(Month first, Month second)
{
    return (second.year - first.year) * 12 + (second.month - first.month);
}

// Reads a percentage without floating point: the digits gather in one integer, and missing
// decimals are made up with zeros to four. "10.5" gathers 105 with one decimal, then × 1000 gives
// 105000 millionths.
std::optional<Rate> ParseRate(std::string_view text)
{
    std::int64_t value = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != '.'; ++i) {
        // At most three digits before the point: enough for 100, and it keeps `value` far from
        // overflow.
        if (text[i] < '0' || text[i] > '9' || i >= 3)
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    if (i == 0)
        return std::nullopt;
    int decimals = 0;
    if (i < text.size()) {
        for (++i; i < text.size(); ++i, ++decimals) {
            if (text[i] < '0' || text[i] > '9' || decimals == 4)
                return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        // A point with nothing after it, as in "8.", is refused, just as ".5" was above.
        if (decimals == 0)
            return std::nullopt;
    }
    for (; decimals < 4; ++decimals)
        value *= 10;
    if (value > kWhole)
        return std::nullopt;
    return Rate{value};
}

std::string RateText(Rate rate)
{
    std::string text = std::to_string(rate.millionths / 10000);
    auto fraction = std::to_string(rate.millionths % 10000);
    // Puts back the leading zeros to_string drops: 50600 leaves 600, which must read "0600" to
    // give "5.06" and not "5.6".
    fraction.insert(0, 4 - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (!fraction.empty())
        text += '.' + fraction;
    return text;
}

std::optional<Rounding> ParseRounding(std::string_view text)
{
    if (text == "cent")
        return Rounding::Cent;
    if (text == "jiao-up")
        return Rounding::JiaoUp;
    if (text == "yuan")
        return Rounding::Yuan;
    return std::nullopt;
}

// For 5,123.45 at 8 % the exact share is 40987.6 cents: Cent gives 409.88, JiaoUp 409.90 and Yuan
// 410.00.
Cents RoundedShare(Cents base, Rate rate, Rounding rounding)
{
    money::CheckAmount(base);
    // base × rate in millionths of a cent: up to 10^16 × 10^6, past 64 bits.
    const auto exact = static_cast<unsigned __int128>(base) * static_cast<unsigned __int128>(rate.millionths);
    const unsigned __int128 perCent = kWhole;
    if (rounding == Rounding::Yuan)
        return static_cast<Cents>((exact + perCent * 50) / (perCent * 100)) * 100;
    auto cents = static_cast<Cents>((exact + perCent / 2) / perCent);
    // Raised from the whole cent, not the exact share: 40990.3 cents has already become 40990 and
    // stays there.
    if (rounding == Rounding::JiaoUp && cents % 10 != 0)
        cents += 10 - cents % 10;
    return cents;
}

} // namespace payrun
