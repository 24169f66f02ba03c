// The number grammar: the typed form talvex-calc reads, beside the field form ParseValueText reads.
#include <gtest/gtest.h>

#include <string>

#include "core/CalcField.h"
#include "core/NumberFormat.h"
#include "core/NumberText.h"

namespace {

TEST(ReadTypedNumber, GroupsOfThreeAndTheLooksLimits)
{
    const struct {
        const char* text;
        const TNumberLook& look;
        TNumberFit fit;
        const char* plain;
    } cases[] = {
        {"1,234,567.89", kMoneyField, TNumberFit::kOk, "1234567.89"},
        {"-1,234.5", kAmountField, TNumberFit::kOk, "-1234.5"},
        {".5", kMoneyField, TNumberFit::kOk, "0.5"},
        {"12.", kMoneyField, TNumberFit::kOk, "12"},
        {"-0", kAmountField, TNumberFit::kOk, "-0"},
        {"000000000000000012", kAmountField, TNumberFit::kOk, "12"}, // leading zeros are not digits
        {"99,999,999,999,999.99", kAmountField, TNumberFit::kOk, "99999999999999.99"},
        {"100,000,000,000,000", kAmountField, TNumberFit::kIntegerDigits, ""},
        {"99999999", kMoneyField, TNumberFit::kOk, "99999999"},
        {"100000000", kMoneyField, TNumberFit::kIntegerDigits, ""},
        {"99.99", kRateField, TNumberFit::kOk, "99.99"},
        {"100", kRateField, TNumberFit::kIntegerDigits, ""},
        {"0.125", kRateField, TNumberFit::kDecimals, ""},
        {"10", kDaysField, TNumberFit::kOk, "10"},
        {"10.", kDaysField, TNumberFit::kDecimals, ""},
        {"-5", kMoneyField, TNumberFit::kMinus, ""},
        // Commas only between integer digits, by three.
        {"1,0", kDaysField, TNumberFit::kNotANumber, ""},
        {",,,1,,,0", kMoneyField, TNumberFit::kNotANumber, ""},
        {"1,23", kMoneyField, TNumberFit::kNotANumber, ""},
        {"1234,567", kMoneyField, TNumberFit::kNotANumber, ""},
        {"12,", kMoneyField, TNumberFit::kNotANumber, ""},
        {",123", kMoneyField, TNumberFit::kNotANumber, ""},
        {"1.234,5", kMoneyField, TNumberFit::kNotANumber, ""},
        // Only what can be typed into a field.
        {"3.4e38", kRateField, TNumberFit::kNotANumber, ""},
        {"+5", kMoneyField, TNumberFit::kNotANumber, ""},
        {" 5", kMoneyField, TNumberFit::kNotANumber, ""},
        {"5 ", kMoneyField, TNumberFit::kNotANumber, ""},
        {".", kMoneyField, TNumberFit::kNotANumber, ""},
        {"-", kAmountField, TNumberFit::kNotANumber, ""},
        {"", kMoneyField, TNumberFit::kNotANumber, ""},
        {"１２", kMoneyField, TNumberFit::kNotANumber, ""},
    };
    for (const auto& c : cases) {
        TTypedNumber n;
        EXPECT_EQ(ReadTypedNumber(c.text, c.look, n), c.fit) << c.text;
        if (c.fit == TNumberFit::kOk) {
            EXPECT_EQ(n.plain, c.plain) << c.text;
            // The value is what the field reads from the same digits.
            EXPECT_EQ(n.value, ParseValueText(std::string_view(c.text), true)) << c.text;
        }
    }
}

TEST(ScanNumber, TheCommaRuleIsTheOnlyDifferenceForTypedText)
{
    // Every text the typed grammar takes, the field grammar reads to the same value.
    for (const char* text : {"1", "-1,234.50", "0.01", "12,345,678.9", "-.5"}) {
        TNumberSyntax typed;
        ASSERT_TRUE(ScanNumber(std::string_view(text), kTypedGrammar, typed)) << text;
        long double value = 0;
        ASSERT_TRUE(NumberValue(std::string_view(text), typed, value));
        EXPECT_EQ(value, ParseValueText(std::string_view(text), true)) << text;
    }
    // A field with thousands shown drops its commas wherever they stand; the typed form does not.
    TNumberSyntax syntax;
    EXPECT_TRUE(ScanNumber(std::string_view("1,2,3"), kFieldGrammarNoCommas, syntax));
    EXPECT_FALSE(ScanNumber(std::string_view("1,2,3"), kTypedGrammar, syntax));
    EXPECT_FALSE(ScanNumber(std::string_view("1,234"), kFieldGrammar, syntax));
}

} // namespace
