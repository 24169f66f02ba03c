// The number format, the general format and the parser.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "core/NumberFormat.h"
#include "tests/core/decimal18_reference.h"

namespace {

std::string Ascii(const std::u16string& s) { return std::string(s.begin(), s.end()); }

std::string General(long double x) { return Ascii(FormatGeneral(x)); }

struct FormatCase {
    long double x;
    bool thousands;
    int decimals;
    const char* text;
};

TEST(NumberFormat, Table)
{
    const long double inf = std::numeric_limits<long double>::infinity();
    const FormatCase cases[] = {
        {1234.5L, true, 2, "1,234.50"},
        {-1234.5L, true, 2, "-1,234.50"},
        {1234567.891L, true, 2, "1,234,567.89"},
        {1234567.891L, false, 2, "1234567.89"},
        {0, true, 2, "0.00"},
        {-0.0L, true, 2, "0.00"},
        // Halves go away from zero.
        {0.125L, true, 2, "0.13"},
        {-0.125L, true, 2, "-0.13"},
        {2.5L, false, 0, "3"},
        {-2.5L, false, 0, "-3"},
        {12.5L, true, 0, "13"},
        // No sign on a rounded zero.
        {0.004L, true, 2, "0.00"},
        {-0.004L, true, 2, "0.00"},
        {-0.4L, false, 0, "0"},
        // The 18-digit form decides, not the binary value: 7.005 and 1.005 lie just off the half.
        {7.005L, true, 2, "7.01"},
        {1.005L, true, 2, "1.01"},
        {2.675L, true, 2, "2.68"},
        {static_cast<long double>(2.675), true, 2, "2.67"},
        {99999999999999.99L, true, 2, "99,999,999,999,999.99"},
        {0.53L, true, 2, "0.53"},
        // Grouping.
        {1, true, 2, "1.00"},
        {100, true, 0, "100"},
        {1000, true, 0, "1,000"},
        {999999, true, 0, "999,999"},
        {1000000, true, 0, "1,000,000"},
        {123456789012345678.0L, true, 0, "123,456,789,012,345,678"},
        // A tie in the 18th digit rounds away from zero too.
        {123456789012345678.5L, true, 2, "123,456,789,012,345,679.00"},
        {-123456789012345678.5L, false, 1, "-123456789012345679.0"},
        // More decimals than the value has.
        {0.1L, false, 25, "0.1000000000000000000000000"},
        {1.0L / 3, false, 20, "0.33333333333333333300"},
        {1e-30L, false, 40, "0.0000000000000000000000000000010000000000"},
        {1e-30L, false, 2, "0.00"},
        {0.5e-2L, false, 2, "0.01"},
        {9.995L, false, 2, "10.00"},
        {999.9999L, true, 2, "1,000.00"},
        // The general format from 10^18, and for INF and NAN.
        {1e18L, true, 2, "1E18"},
        {-1e18L, true, 2, "-1E18"},
        {999999999999999999.6L, true, 2, "1E18"},
        {2e20L, false, 2, "2E20"},
        {inf, true, 2, "INF"},
        {-inf, true, 2, "-INF"},
        {std::numeric_limits<long double>::quiet_NaN(), true, 2, "NAN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatNumberAscii(c.x, c.thousands, c.decimals), c.text)
            << "x=" << static_cast<double>(c.x) << " thousands=" << c.thousands << " decimals=" << c.decimals;
        EXPECT_EQ(Ascii(FormatNumber(c.x, c.thousands, c.decimals)), c.text);
    }
}

TEST(NumberFormat, LongestTextsFitTheBuffer)
{
    char buf[kNumberTextMax];
    const long double x = -999999999999999999.0L;
    const std::size_t n = FormatNumberTo(buf, x, true, 255);
    ASSERT_LE(n, kNumberTextMax);
    EXPECT_EQ(std::string(buf, 24), "-999,999,999,999,999,999");
    EXPECT_EQ(n, 24u + 1 + 255);
    EXPECT_EQ(FormatGeneralTo(buf, -std::numeric_limits<long double>::denorm_min()),
              std::string("-3.64519953188247E-4951").size());
}

TEST(NumberFormat, GroupThousandsOfAPlainDecimal)
{
    const struct {
        const char* plain;
        const char* grouped;
    } cases[] = {
        {"0.00", "0.00"},
        {"999.99", "999.99"},
        {"1000.00", "1,000.00"},
        {"-1234567.89", "-1,234,567.89"},
        {"123456", "123,456"},
        {"1234567.", "1,234,567."},
        {"99999999999999.99", "99,999,999,999,999.99"},
        // Anything but a plain decimal is left as it is.
        {"", ""},
        {"-", "-"},
        {".50", ".50"},
        {"1,234.00", "1,234.00"},
        {"1.2.3", "1.2.3"},
        {"12a4", "12a4"},
        {"合计", "合计"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GroupThousands(c.plain), c.grouped) << c.plain;
    // The same grouping as the number format's.
    for (const long double x : {0.5L, 1234.5L, -98765432.1L, 1e17L})
        EXPECT_EQ(GroupThousands(FormatNumberAscii(x, false, 2)), FormatNumberAscii(x, true, 2));
}

TEST(GeneralFormat, Table)
{
    const struct {
        long double x;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-0.0L, "0"},
        {1, "1"},
        {-1, "-1"},
        {1234.5L, "1234.5"},
        {1.0L / 3, "0.333333333333333"},
        {2.0L / 3, "0.666666666666667"},
        {0.0001L, "0.0001"},
        {0.00001L, "1E-5"},
        {0.000015L, "1.5E-5"},
        {1e15L, "1E15"},
        {999999999999999.0L, "999999999999999"},
        {9999999999999999.0L, "1E16"},
        {999999999999999.5L, "1E15"},
        {123456789012345678.0L, "1.23456789012346E17"},
        {2e20L, "2E20"},
        {-2.5e-300L, "-2.5E-300"},
        {1e4000L, "1E4000"},
        {12.5L, "12.5"},
        {0.1L, "0.1"},
        {std::numeric_limits<long double>::infinity(), "INF"},
        {-std::numeric_limits<long double>::infinity(), "-INF"},
        {std::numeric_limits<long double>::quiet_NaN(), "NAN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(General(c.x), c.text) << static_cast<double>(c.x);
}

using decimal18::IsTie;
using decimal18::Reference;

TEST(Decimal18, MatchesCorrectlyRoundedLibraryDigits)
{
    std::mt19937_64 rng(20261215);
    int checked = 0;
    for (int i = 0; i < 200000; ++i) {
        const std::uint64_t m = rng() | (1ull << 63);
        // Mostly amounts a field can hold, then the whole range of the type.
        const int e =
            i % 4 == 3 ? static_cast<int>(rng() % 32000) - 16000 : static_cast<int>(rng() % 180) - 150;
        const long double x = std::ldexp(static_cast<long double>(m), e);
        if (x == 0 || !std::isfinite(x) || IsTie(x))
            continue;
        const TDecimal18 got = Decimal18(x);
        const TDecimal18 want = Reference(x);
        ASSERT_EQ(got.digits, want.digits) << "m=" << m << " e=" << e;
        ASSERT_EQ(got.decimals, want.decimals) << "m=" << m << " e=" << e;
        ++checked;
    }
    EXPECT_GT(checked, 195000);
}

TEST(Decimal18, PowersOfTenAndTheirNeighbours)
{
    // Where the digit count changes, the first guess of the decimal exponent is most often off.
    for (int d = -40; d <= 45; ++d) {
        const std::string text = "1e" + std::to_string(d);
        long double x = std::strtold(text.c_str(), nullptr);
        for (int i = 0; i < 3; ++i)
            x = std::nextafter(x, 0.0L);
        for (int i = 0; i < 7; ++i, x = std::nextafter(x, 1e4000L)) {
            if (IsTie(x))
                continue;
            const TDecimal18 got = Decimal18(x), want = Reference(x);
            ASSERT_EQ(got.digits, want.digits) << text << " step " << i;
            ASSERT_EQ(got.decimals, want.decimals) << text << " step " << i;
        }
        // Just below 10^d by less than half a unit in the 18th digit: rounds up to 10^d.
        if (d >= -10 && d <= 25) {
            const TDecimal18 up =
                Decimal18(std::strtold(("9.999999999999999999e" + std::to_string(d - 1)).c_str(), nullptr));
            EXPECT_EQ(up.digits, 100000000000000000ull) << d;
            EXPECT_EQ(up.decimals, 17 - d) << d;
        }
    }
}

TEST(Decimal18, TieGoesAwayFromZero)
{
    // 19 significant digits ending in 5, exactly representable: the library would round to even.
    const TDecimal18 d = Decimal18(123456789012345662.5L);
    EXPECT_EQ(d.digits, 123456789012345663ull);
    EXPECT_EQ(d.decimals, 0);
    const TDecimal18 z = Decimal18(0);
    EXPECT_EQ(z.digits, 0u);
}

// Two decimals from the 18-digit text, by string arithmetic: an independent check of the fast path.
std::string ReferenceTwoDecimals(long double x)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17Le", std::fabs(x));
    std::string digits;
    const char* p = buf;
    for (; *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    const int exp10 = std::atoi(p + 1);
    // Fixed notation with 18 significant digits: integer part, then the fraction.
    std::string fixed;
    if (exp10 >= 0) {
        fixed = digits.substr(0, static_cast<std::size_t>(exp10) + 1) + "." +
            digits.substr(static_cast<std::size_t>(exp10) + 1);
    } else {
        fixed = "0." + std::string(static_cast<std::size_t>(-exp10 - 1), '0') + digits;
    }
    const std::size_t point = fixed.find('.');
    std::string kept = fixed.substr(0, point) + fixed.substr(point + 1, 2);
    while (kept.size() < point + 2)
        kept += '0';
    const char first = point + 3 < fixed.size() ? fixed[point + 3] : '0';
    if (first >= '5') {
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9')
            kept[static_cast<std::size_t>(i--)] = '0';
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[static_cast<std::size_t>(i)];
    }
    std::string intPart = kept.substr(0, kept.size() - 2);
    while (intPart.size() > 1 && intPart[0] == '0')
        intPart.erase(0, 1);
    std::string text = intPart + "." + kept.substr(kept.size() - 2);
    if (x < 0 && text != "0.00")
        text.insert(0, "-");
    return text;
}

TEST(NumberFormat, TwoDecimalsMatchStringRounding)
{
    std::mt19937_64 rng(7);
    for (int i = 0; i < 200000; ++i) {
        long double x;
        if (i % 2 == 0) {
            // Typed amounts: up to 14 integer digits and two decimals, read as the parser reads them.
            const std::uint64_t cents = rng() % 10000000000000000ull;
            x = static_cast<long double>(cents) / 100;
        } else {
            x = std::ldexp(static_cast<long double>(rng() | 1), static_cast<int>(rng() % 110) - 120);
        }
        if (i % 3 == 0)
            x = -x;
        ASSERT_EQ(FormatNumberAscii(x, false, 2), ReferenceTwoDecimals(x)) << static_cast<double>(x);
    }
}

TEST(ParseValueText, AcceptedTexts)
{
    const struct {
        const char16_t* text;
        bool strip;
        long double value;
    } cases[] = {
        {u"1,234.56", true, 1234.56L},
        {u"12", false, 12},
        {u" 12 ", false, 12},
        {u"\t12\r\n", false, 12},
        {u"1e3", false, 1000},
        {u"1E3", false, 1000},
        {u"1e+3", false, 1000},
        {u"15e-1", false, 1.5L},
        {u"+5", false, 5},
        {u"-5", false, -5},
        {u".5", false, 0.5L},
        {u"5.", false, 5},
        {u".", false, 0},
        {u"-.", false, 0},
        {u"", false, 0},
        {u"   ", false, 0},
        {u"0.1", false, 0.1L},
        {u"1,2,3", true, 123},
        {u"1 ,", true, 1}, // the removed comma leaves a trailing space
        {u"99999999999999.99", false, 99999999999999.99L},
        {u"123456789012345678901234567890", false, 123456789012345678901234567890.0L},
        {u"0.000000000000000000000000000001", false, 1e-30L},
        {u"1e-5000", false, 0}, // below the range: zero
        {u"000000000000000000000000000000000012.5", false, 12.5L},
    };
    for (const auto& c : cases) {
        const std::u16string_view t(c.text);
        EXPECT_EQ(ParseValueText(t, c.strip), c.value) << Ascii(std::u16string(t));
    }
}

TEST(ParseValueText, RefusedTextsReadAsZero)
{
    const char16_t* texts[] = {u"abc",  u"1.2.3", u"1 2",   u"-",    u"+",    u"--5",  u"1e",
                               u"1e+",  u"e5",    u"1,234", u"0x10", u"inf",  u"nan",  u"1e5000",
                               u"1..2", u"１２",  u"1-",    u"- 1",  u"1 e3", u"1e 3", u"1,2"};
    for (const char16_t* t : texts) {
        EXPECT_EQ(ParseValueText(std::u16string_view(t), false), 0) << Ascii(t);
        long double v = 42;
        EXPECT_FALSE(TryParseNumber(t, v)) << Ascii(t);
        EXPECT_EQ(v, 42);
    }
}

TEST(ParseValueText, CorrectlyRoundedAgainstFromChars)
{
    // Random decimal texts of up to 30 digits; the result must equal the library's conversion.
    std::mt19937_64 rng(11);
    for (int i = 0; i < 100000; ++i) {
        std::string s;
        const int intDigits = static_cast<int>(rng() % 20);
        const int fracDigits = static_cast<int>(rng() % 12);
        for (int j = 0; j < intDigits; ++j)
            s += static_cast<char>('0' + rng() % 10);
        if (fracDigits > 0 || intDigits == 0) {
            s += '.';
            for (int j = 0; j < fracDigits; ++j)
                s += static_cast<char>('0' + rng() % 10);
        }
        if (i % 5 == 0)
            s += "e" + std::to_string(static_cast<int>(rng() % 80) - 40);
        const long double want = std::strtold(s.c_str(), nullptr);
        ASSERT_EQ(ParseValueText(std::string_view(s), false), want) << s;
    }
}

TEST(TryParseNumber, TrailingSpacesOnlyAndOverflowFails)
{
    long double v = 0;
    EXPECT_TRUE(TryParseNumber(u"12.5  ", v));
    EXPECT_EQ(v, 12.5L);
    EXPECT_FALSE(TryParseNumber(u" 12.5", v));
    EXPECT_FALSE(TryParseNumber(u"1e99999", v));
    EXPECT_TRUE(TryParseNumber(u"1e-99999", v));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(TryParseNumber(u"-0", v));
    EXPECT_TRUE(std::signbit(v));
}

} // namespace
