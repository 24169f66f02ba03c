#include "core/Pow10.h"
#include "core/Capitals.h"

#include <cmath>
#include <cstdint>

#include "core/NumberFormat.h"

namespace {

constexpr char16_t kPlaceUnits[4] = {0, u'仟', u'佰', u'拾'}; // by position 1..3
constexpr char16_t kGroupUnits[6] = {0, u'元', u'万', u'亿', u'兆', u'京'}; // by group 1..5

void ReplaceFirst(std::u16string& s, std::u16string_view pattern, std::u16string_view with)
{
    const std::size_t p = s.find(pattern);
    if (p != std::u16string::npos)
        s.replace(p, pattern.size(), with);
}

std::string ToDigits(std::uint64_t v) { return std::to_string(v); }

// Cents 0..99 as 伍角伍分 / 零伍分 / 伍角.
void AppendCents(std::u16string& out, unsigned cents)
{
    if (cents == 0)
        return;
    const unsigned t = cents / 10, u = cents % 10;
    if (t > 0) {
        out += kCapitalDigits[t];
        out += u'角';
    } else {
        out += u'零';
    }
    if (u > 0) {
        out += kCapitalDigits[u];
        out += u'分';
    }
}

} // namespace

std::u16string DigitsToCapitals(std::string_view digits)
{
    std::u16string result;
    if (digits.empty() || digits == "0")
        return result;
    if (digits.size() > 20)
        throw EDataTooLong(kTooLongToConvert);

    const std::size_t pad = (4 - digits.size() % 4) % 4;
    std::string padded(pad, '0');
    padded.append(digits);
    const int groups = static_cast<int>(padded.size() / 4);
    result.reserve(padded.size() * 2 + 2);
    for (int g = 0; g < groups; ++g) {
        const std::string_view group(padded.data() + 4 * g, 4);
        for (char c : group)
            if (c < '0' || c > '9')
                return std::u16string();
        const int groupNumber = groups - g;
        for (int pos = 1; pos <= 3; ++pos) {
            const int d = group[pos - 1] - '0';
            if (d != 0) {
                result += kCapitalDigits[d];
                result += kPlaceUnits[pos];
            } else if (!result.empty() && result.back() != u'零') {
                result += u'零';
            }
        }
        const int d = group[3] - '0';
        const char16_t unit = kGroupUnits[groupNumber];
        if (d != 0) {
            result += kCapitalDigits[d];
            result += unit;
        } else if (!result.empty() && result.back() == u'零') {
            result.back() = unit;
        } else {
            result += unit;
        }
    }
    ReplaceFirst(result, u"亿万", u"亿");
    ReplaceFirst(result, u"兆亿", u"兆");
    ReplaceFirst(result, u"元", u"");
    return result;
}

namespace {

// An amount split as the capitals spell it: whole units as decimal digits and the cents.
struct MoneyParts {
    bool negative = false;
    std::string units; // digits only; "0" or "" when there are none
    unsigned cents = 0;
};

// False for 0, INF and NAN.
bool SplitMoney(long double amount, MoneyParts& parts)
{
    if (amount == 0 || !std::isfinite(amount))
        return false;
    parts.negative = amount < 0;
    const long double x = std::fabs(amount);

    // The amount as the field shows it: its 18-significant-digit decimal form. When nothing
    // non-zero follows the second decimal, units and cents come from that form exactly.
    const TDecimal18 d = Decimal18(x);
    std::string& units = parts.units;
    unsigned& cents = parts.cents;
    if (d.decimals <= 0) {
        units = ToDigits(d.digits);
        units.append(static_cast<std::size_t>(-d.decimals), '0');
    } else if (d.decimals <= 2) {
        units = ToDigits(d.digits / kPow10[d.decimals]);
        cents = static_cast<unsigned>(d.digits % kPow10[d.decimals] * kPow10[2 - d.decimals]);
    } else if (d.decimals - 2 <= 18 && d.digits % kPow10[d.decimals - 2] == 0) {
        const std::uint64_t hundredths = d.digits / kPow10[d.decimals - 2];
        units = ToDigits(hundredths / 100);
        cents = static_cast<unsigned>(hundredths % 100);
    } else {
        // More decimals than any field passes (so x < 10^16): cents by truncation, with
        // the margin that keeps 0.53 at 53 cents.
        const long double whole = std::trunc(x);
        const long double c = std::trunc((x - whole) * 100 + 1.0E-8L);
        // Ten or more nines after the point would reach 100 cents; they stay 99.
        cents = c >= 99 ? 99u : static_cast<unsigned>(c);
        units = ToDigits(static_cast<std::uint64_t>(whole));
    }
    return true;
}

} // namespace

std::u16string MoneyToCapitals(long double amount)
{
    MoneyParts parts;
    if (!SplitMoney(amount, parts))
        return std::u16string();

    std::u16string result;
    if (parts.negative)
        result += u'负';
    const std::u16string unitText = DigitsToCapitals(parts.units);
    if (!unitText.empty()) {
        result += unitText;
        result += u'圆';
    }
    AppendCents(result, parts.cents);
    return result;
}

std::u16string MoneyToBillCapitals(long double amount)
{
    if (!std::isfinite(amount))
        return std::u16string();
    MoneyParts parts;
    SplitMoney(amount, parts);
    const std::u16string unitText = DigitsToCapitals(parts.units);
    const unsigned tenths = parts.cents / 10, hundredths = parts.cents % 10;

    std::u16string result = u"人民币";
    // An amount that spells as nothing has no sign to show, as in the plain form.
    if (parts.negative && (!unitText.empty() || parts.cents != 0))
        result += u'负';
    if (!unitText.empty()) {
        result += unitText;
        result += u'元';
    } else if (parts.cents == 0) {
        result += u"零元";
    }
    if (tenths > 0) {
        result += kCapitalDigits[tenths];
        result += u'角';
    } else if (hundredths > 0 && !unitText.empty()) {
        result += u'零'; // 元 then 分 with no 角 between: bank rules want the 零 there
    }
    if (hundredths > 0) {
        result += kCapitalDigits[hundredths];
        result += u'分';
    } else {
        result += u'整';
    }
    return result;
}
