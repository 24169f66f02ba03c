// Amounts in capital numerals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/Capitals.h"
#include "core/NumberFormat.h"

namespace {

// Encodes each 16-bit unit by itself and does not join surrogate pairs, which is enough for the
// numerals, as they all lie in the Basic Multilingual Plane. For example, 壹 is U+58F9 and becomes
// the three bytes E5 A3 B9.
std::string Utf8(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string Money(long double x) { return Utf8(MoneyToCapitals(x)); }

// Digits are read in groups of four, each closed by its section unit. A run of zeros between
// digits gives a single 零, even across an empty section, and trailing zeros give none:
// 1000000010000 is 壹兆零壹万. Zero alone gives an empty text.
TEST(DigitsToCapitals, Table)
{
    const struct {
        const char* digits;
        const char* text;
    } cases[] = {
        {"", ""},
        {"0", ""},
        {"1", "壹"},
        {"10", "壹拾"},
        {"105", "壹佰零伍"},
        {"1010", "壹仟零壹拾"},
        {"10000", "壹万"},
        {"10001", "壹万零壹"},
        {"100000000", "壹亿"},
        {"100010000", "壹亿零壹万"},
        {"1000000000000", "壹兆"},
        {"1000000010000", "壹兆零壹万"},
        {"1000100000000", "壹兆零壹亿"},
        {"10000000000000000", "壹京兆"}, // the passes leave 京兆 side by side
        {"99999999999999999999",
         "玖仟玖佰玖拾玖京玖仟玖佰玖拾玖兆玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖"},
        {"12a4", ""}, // a group that is not a number clears the result
        {"123456781x34", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(DigitsToCapitals(c.digits)), c.text) << c.digits;
}

TEST(DigitsToCapitals, MoreThanTwentyDigitsRaise)
{
    // Twenty digits fill five groups of four, up to 京, and are the longest input accepted.
    EXPECT_NO_THROW(DigitsToCapitals(std::string(20, '1')));
    // Written as try and catch because the message is checked too, not just the exception type.
    try {
        DigitsToCapitals(std::string(21, '1'));
        FAIL() << "no exception";
    } catch (const EDataTooLong& e) {
        EXPECT_STREQ(e.what(), "数据太长，无法转换");
    }
}

// The plain form uses 圆 and has no closing 整. Below one unit 圆 is left out, and cents without
// tenths take a 零 even with nothing before them, so 0.05 is 零伍分. Negative zero is treated as zero
// and gets no sign.
TEST(MoneyToCapitals, WorkedExamples)
{
    const struct {
        long double amount;
        const char* text;
    } cases[] = {
        {0, ""},
        {-0.0L, ""},
        {0.01L, "零壹分"},
        {0.05L, "零伍分"},
        {0.29L, "贰角玖分"},
        {0.53L, "伍角叁分"},
        {0.5L, "伍角"},
        {0.55L, "伍角伍分"},
        {-0.5L, "负伍角"},
        {1, "壹圆"},
        {2.3L, "贰圆叁角"},
        {10, "壹拾圆"},
        {100.5L, "壹佰圆伍角"},
        {1010, "壹仟零壹拾圆"},
        {1001.01L, "壹仟零壹圆零壹分"},
        {1100, "壹仟壹佰圆"},
        {1234.56L, "壹仟贰佰叁拾肆圆伍角陆分"},
        {-12.3L, "负壹拾贰圆叁角"},
        {10000, "壹万圆"},
        {10001, "壹万零壹圆"},
        {100000000, "壹亿圆"},
        {100000001, "壹亿零壹圆"},
        {100010000, "壹亿零壹万圆"},
        {1000000000000.0L, "壹兆圆"},
        {1000100000000.0L, "壹兆零壹亿圆"},
        {10000000000000.0L, "壹拾兆圆"},
        {12345678901234.0L, "壹拾贰兆叁仟肆佰伍拾陆亿柒仟捌佰玖拾万壹仟贰佰叁拾肆圆"},
        {100000.05L, "壹拾万圆零伍分"},
        {1000000.1L, "壹佰万圆壹角"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Money(c.amount), c.text) << static_cast<double>(c.amount);
}

// Cents as typed, from 9 to 14 integer digits, where the 80-bit value no longer holds them
// within the truncation margin.
TEST(MoneyToCapitals, ExactCentsForLongAmounts)
{
    // Near 10^14 neighbouring 80-bit values are about 0.0000076 apart, so the parsed amount may
    // lie slightly below the typed cents. Simply cutting it off there could turn 99 cents into 98.
    const struct {
        const char16_t* typed;
        const char* text;
    } cases[] = {
        {u"99999999999999.99", "玖拾玖兆玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖圆玖角玖分"},
        {u"21474836.47", "贰仟壹佰肆拾柒万肆仟捌佰叁拾陆圆肆角柒分"},
        {u"1000000000.07", "壹拾亿圆零柒分"},
        {u"12345678901234.53", "壹拾贰兆叁仟肆佰伍拾陆亿柒仟捌佰玖拾万壹仟贰佰叁拾肆圆伍角叁分"},
        {u"123456789.01", "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖圆零壹分"},
        {u"-99999999999.29", "负玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖圆贰角玖分"},
    };
    for (const auto& c : cases) {
        const long double amount = ParseValueText(std::u16string_view(c.typed), false);
        EXPECT_EQ(Money(amount), c.text);
    }
    // Every cent value at every length from 9 to 14 digits keeps its cents.
    const char* tens[] = {"", "壹角", "贰角", "叁角", "肆角", "伍角", "陆角", "柒角", "捌角", "玖角"};
    const char* units[] = {"", "壹分", "贰分", "叁分", "肆分", "伍分", "陆分", "柒分", "捌分", "玖分"};
    for (int digits = 9; digits <= 14; ++digits) {
        const std::string whole(static_cast<std::size_t>(digits), '9');
        // Starts at 1 because a whole amount ends in 圆, which the ending built below does not
        // describe.
        for (int cents = 1; cents < 100; ++cents) {
            std::string typed = whole + "." + std::to_string(cents / 10) + std::to_string(cents % 10);
            const std::u16string typed16(typed.begin(), typed.end());
            const std::string text = Money(ParseValueText(std::u16string_view(typed16), false));
            // For 7 cents the ending is 零柒分, for 50 it is 伍角 and for 53 it is 伍角叁分.
            std::string tail = cents / 10 ? tens[cents / 10] : "零";
            tail += units[cents % 10];
            // Just the ending is compared, since the integer part is the same for all cents of a
            // given length. ASSERT stops at the first mismatch instead of reporting hundreds.
            ASSERT_EQ(text.substr(text.size() - tail.size()), tail) << typed;
        }
    }
}

TEST(MoneyToCapitals, MoreDecimalsTruncate)
{
    // The third decimal is cut off, not rounded: 0.539 keeps 53 cents rather than becoming 54.
    EXPECT_EQ(Money(0.539L), "伍角叁分");
    EXPECT_EQ(Money(1.999L), "壹圆玖角玖分");
    EXPECT_EQ(Money(0.001L), ""); // no cents and no units
    EXPECT_EQ(Money(5.99999999999L), "伍圆玖角玖分"); // would reach 100 cents
    EXPECT_EQ(Money(0.99999999999999999L), "玖角玖分");
    EXPECT_EQ(Money(0.9999999999999999999L), "壹圆"); // the 18-digit form reads 1.00
}

// No 零 is written before 角, nor for zeros that end the integer part. Inside the number one 零
// covers the whole run: 100000000010 has nine zeros between its two ones and an empty 万 section,
// yet reads 壹仟亿零壹拾圆.
TEST(MoneyToCapitals, EndsAndZeros)
{
    EXPECT_EQ(Money(0.3L).find("圆"), std::string::npos);
    EXPECT_EQ(Money(500), "伍佰圆");
    EXPECT_EQ(Money(500.4L), "伍佰圆肆角");
    EXPECT_EQ(Money(10000001), "壹仟万零壹圆");
    EXPECT_EQ(Money(100000000010.0L), "壹仟亿零壹拾圆");
}

TEST(MoneyToCapitals, HugeInfAndNan)
{
    // Infinities and NaN give an empty text instead of raising, unlike finite amounts that are too
    // long.
    EXPECT_EQ(Money(std::numeric_limits<long double>::infinity()), "");
    EXPECT_EQ(Money(-std::numeric_limits<long double>::infinity()), "");
    EXPECT_EQ(Money(std::numeric_limits<long double>::quiet_NaN()), "");
    // 20 digits convert; above that the conversion refuses, without overflowing on the way.
    EXPECT_EQ(Money(1e19L), "壹仟京兆圆");
    // This value is below 2^64, so the 64-bit mantissa of an 80-bit long double holds it exactly
    // and all twenty digits can be expected back.
    EXPECT_EQ(Money(12345678901234567890.0L),
              "壹仟贰佰叁拾肆京伍仟陆佰柒拾捌兆玖仟零壹拾贰亿叁仟肆佰伍拾陆万柒仟玖佰圆");
    EXPECT_THROW(Money(99999999999999999999.0L), EDataTooLong); // the nearest value is 10^20
    EXPECT_THROW(Money(1e20L), EDataTooLong);
    // The sign does not count towards the length or get round the limit.
    EXPECT_THROW(Money(-1e300L), EDataTooLong);
    EXPECT_THROW(Money(std::numeric_limits<long double>::max()), EDataTooLong);
}

std::string Bill(long double x) { return Utf8(MoneyToBillCapitals(x)); }

// The bill form puts 人民币 first and the minus sign after it, uses 元 for the unit, and closes with 整
// unless there is a 分. Cents alone have no leading 零 here, unlike the plain form: 0.05 is 伍分. An
// amount without a whole cent is written as zero and loses its sign, so -0.001 reads 零元整.
TEST(MoneyToBillCapitals, Table)
{
    const struct {
        const char16_t* typed;
        const char* text;
    } cases[] = {
        {u"1000", "人民币壹仟元整"},
        {u"1000.50", "人民币壹仟元伍角整"},
        {u"1001.01", "人民币壹仟零壹元零壹分"},
        {u"0.05", "人民币伍分"},
        {u"0", "人民币零元整"},
        {u"-0", "人民币零元整"},
        {u"0.001", "人民币零元整"}, // no whole cent
        {u"-0.001", "人民币零元整"},
        {u"0.5", "人民币伍角整"},
        {u"0.01", "人民币壹分"},
        {u"0.55", "人民币伍角伍分"},
        {u"0.539", "人民币伍角叁分"}, // cents truncate as in the plain form
        {u"1", "人民币壹元整"},
        {u"10.00", "人民币壹拾元整"},
        {u"10.05", "人民币壹拾元零伍分"},
        {u"1680.32", "人民币壹仟陆佰捌拾元叁角贰分"}, // no 零 between 元 and 角
        {u"1234.56", "人民币壹仟贰佰叁拾肆元伍角陆分"},
        {u"1010", "人民币壹仟零壹拾元整"},
        {u"10001", "人民币壹万零壹元整"},
        {u"100000.10", "人民币壹拾万元壹角整"},
        {u"100000.05", "人民币壹拾万元零伍分"},
        {u"100010000", "人民币壹亿零壹万元整"},
        {u"1000100000000", "人民币壹兆零壹亿元整"},
        {u"99999999999999.99", "人民币玖拾玖兆玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {u"12345678901234567890",
         "人民币壹仟贰佰叁拾肆京伍仟陆佰柒拾捌兆玖仟零壹拾贰亿叁仟肆佰伍拾陆万柒仟玖佰元整"},
        {u"-12.3", "人民币负壹拾贰元叁角整"},
        {u"-0.05", "人民币负伍分"},
    };
    for (const auto& c : cases) {
        const std::u16string_view typed(c.typed);
        // The typed text is narrowed to char for the failure message, which works because it is
        // plain ASCII.
        EXPECT_EQ(Bill(ParseValueText(typed, false)), c.text) << std::string(typed.begin(), typed.end());
    }
}

TEST(MoneyToBillCapitals, InfNanAndTooLong)
{
    // The result is wholly empty, without even the 人民币 prefix.
    EXPECT_EQ(Bill(std::numeric_limits<long double>::infinity()), "");
    EXPECT_EQ(Bill(std::numeric_limits<long double>::quiet_NaN()), "");
    EXPECT_THROW(Bill(1e20L), EDataTooLong);
}

} // namespace
