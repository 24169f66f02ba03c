// One-off incomes taxed on their own: severance, early and internal retirement, equity
// incentives, and a non-resident's wages, bonus and payments.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/OneOffIncome.h"
#include "tests/core/money_cases.h"

namespace {

using namespace iit;

using money_test::Money;

TEST(OneOffIncome, Severance)
{
    // The exemption is the smaller of the amount and three times the average wage, so 250,000
    // against 300,000 is exempt whole. With an average wage of 0 nothing is exempt: 100,000 × 10 %
    // − 2,520 = 7,480. The row that leaves exactly 36,000 shows that an edge belongs to the lower
    // rate.
    const struct {
        const char* amount;
        const char* averageWage;
        const char* exempt;
        const char* taxable;
        int rate;
        const char* quick;
        const char* tax;
    } cases[] = {
        // 500,000 less 3 × 100,000: 200,000 × 20 % − 16,920.
        {"500000", "100000", "300000.00", "200000.00", 20, "16920.00", "23080.00"},
        {"300000", "100000", "300000.00", "0.00", 0, "0.00", "0.00"},
        {"250000", "100000", "250000.00", "0.00", 0, "0.00", "0.00"},
        {"336000", "100000", "300000.00", "36000.00", 3, "0.00", "1080.00"},
        // 36,000.01 is in the 10 % row: 3,600.001 − 2,520.
        {"336000.01", "100000", "300000.00", "36000.01", 10, "2520.00", "1080.00"},
        {"100000", "0", "0.00", "100000.00", 10, "2520.00", "7480.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        const SeveranceTax t = ComputeSeveranceTax(Money(c.amount), Money(c.averageWage));
        EXPECT_EQ(FormatMoney(t.exempt), c.exempt);
        EXPECT_EQ(FormatMoney(t.taxable), c.taxable);
        EXPECT_EQ(t.rate, c.rate);
        EXPECT_EQ(FormatMoney(t.quickDeduction), c.quick);
        EXPECT_EQ(FormatMoney(t.tax), c.tax);
    }
}

TEST(OneOffIncome, EarlyRetirementIsSpreadOverTheYears)
{
    // The 60,000 comes off one year's share, the annual table's row for the rest is found, and the
    // tax is taken for all the years. The quick deduction is multiplied by the years too: 48,000 −
    // 16,920 = 31,080, and five of those are 155,400.
    const struct {
        const char* amount;
        int years;
        const char* perYear;
        const char* taxablePerYear;
        int rate;
        const char* quick;
        const char* tax;
    } cases[] = {
        // (90,000 − 60,000) × 3 % × 2.
        {"180000", 2, "90000.00", "30000.00", 3, "0.00", "1800.00"},
        {"96000", 4, "24000.00", "0.00", 0, "0.00", "0.00"},
        {"60000", 1, "60000.00", "0.00", 0, "0.00", "0.00"},
        // 66,666.666… a year; 20,000 × 3 % on the three together, not three rounded thirds.
        {"200000", 3, "66666.67", "6666.67", 3, "0.00", "600.00"},
        {"192000", 2, "96000.00", "36000.00", 3, "0.00", "2160.00"},
        // 36,000.005 a year is in the 10 % row: 72,000.01 × 10 % − 2 × 2,520.
        {"192000.01", 2, "96000.01", "36000.01", 10, "2520.00", "2160.00"},
        // 300,000 a year: (240,000 × 20 % − 16,920) × 5.
        {"1500000", 5, "300000.00", "240000.00", 20, "16920.00", "155400.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " / " + std::to_string(c.years));
        const EarlyRetirementTax t = ComputeEarlyRetirementTax(Money(c.amount), c.years);
        EXPECT_EQ(t.years, c.years);
        // The two yearly figures are rounded for display and can't be multiplied back: 66,666.67 ×
        // 3 would be 200,000.01.
        EXPECT_EQ(FormatMoney(t.perYear), c.perYear);
        EXPECT_EQ(FormatMoney(t.taxablePerYear), c.taxablePerYear);
        EXPECT_EQ(t.rate, c.rate);
        EXPECT_EQ(FormatMoney(t.quickDeduction), c.quick);
        EXPECT_EQ(FormatMoney(t.tax), c.tax);
    }
}

TEST(OneOffIncome, InternalRetirementIsTheTaxWithTheWageLessTheWagesOwn)
{
    // The base is one month's share of the lump plus the wage less 5,000, and it only picks the
    // row; the tax is on the whole lump plus the wage less 5,000. So 10,000 over 10 months with a
    // wage of 3,000 gives a base below 0, held at 0, and no tax falls due although the lump itself
    // is above 5,000.
    const struct {
        const char* amount;
        int months;
        const char* wage;
        const char* base;
        int rate;
        const char* quick;
        const char* withWage;
        const char* onWage;
        const char* tax;
    } cases[] = {
        // 5,000 + 7,000 − 5,000 = 7,000 at 10 %: 102,000 × 10 % − 210 = 9,990, less 2,000 × 3 %.
        {"100000", 20, "7000", "7000.00", 10, "210.00", "9990.00", "60.00", "9930.00"},
        {"10000", 10, "3000", "0.00", 0, "0.00", "0.00", "0.00", "0.00"},
        // 33,333.33… a month at 25 %, on the whole lump.
        {"100000", 3, "5000", "33333.33", 25, "2660.00", "22340.00", "0.00", "22340.00"},
        {"30000", 10, "5000", "3000.00", 3, "0.00", "900.00", "0.00", "900.00"},
        // 3,000.001 shows 3,000.00 but is in the 10 % row: 3,000.001 − 210.
        {"30000.01", 10, "5000", "3000.00", 10, "210.00", "2790.00", "0.00", "2790.00"},
        // No lump: the tax with the wage is the wage's own.
        {"0", 12, "20000", "15000.00", 20, "1410.00", "1590.00", "1590.00", "0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " / " + std::to_string(c.months) + " + " + c.wage);
        const InternalRetirementTax t =
            ComputeInternalRetirementTax(Money(c.amount), c.months, Money(c.wage));
        EXPECT_EQ(FormatMoney(t.base), c.base);
        EXPECT_EQ(t.rate, c.rate);
        EXPECT_EQ(FormatMoney(t.quickDeduction), c.quick);
        EXPECT_EQ(FormatMoney(t.taxWithWage), c.withWage);
        // The wage's own tax uses the wage's own row, which can be lower than the joined one:
        // 7,000 − 5,000 = 2,000 is taxed at 3 % while the joined sum is taxed at 10 %.
        EXPECT_EQ(FormatMoney(t.taxOnWage), c.onWage);
        EXPECT_EQ(FormatMoney(t.tax), c.tax);
    }
    // The widest wage over many months: M × W would leave 64 bits, the share's row does not.
    const InternalRetirementTax wide = ComputeInternalRetirementTax(kMaxMoney, 999, kMaxMoney);
    // 999 × kMaxMoney is about 9.99 × 10^18 cents, past the 9.22 × 10^18 a signed 64-bit integer
    // holds, so a row found by that product would be wrong. The top rate shows the right row was
    // reached.
    EXPECT_EQ(wide.rate, 45);
    EXPECT_GT(wide.tax, 0);
}

TEST(OneOffIncome, EquityGrantsOfOneYearAreAdded)
{
    const EquityTax first = ComputeEquityTax(Money("50000"));
    EXPECT_EQ(FormatMoney(first.total), "50000.00");
    EXPECT_EQ(first.rate, 10);
    EXPECT_EQ(FormatMoney(first.tax), "2480.00");

    // The caller hands in the year's earlier grants and the tax withheld on them. 150,000 × 20 % −
    // 16,920 = 13,080, less 2,480, is 10,600; taxed alone, this 100,000 would owe only 7,480.
    const EquityTax second = ComputeEquityTax(Money("100000"), Money("50000"), first.tax);
    EXPECT_EQ(FormatMoney(second.total), "150000.00");
    EXPECT_EQ(second.rate, 20);
    EXPECT_EQ(FormatMoney(second.quickDeduction), "16920.00");
    EXPECT_EQ(FormatMoney(second.taxTotal), "13080.00");
    EXPECT_EQ(FormatMoney(second.earlierTax), "2480.00");
    EXPECT_EQ(FormatMoney(second.tax), "10600.00");

    // More said withheld than the year's total owes: nothing now, never a refund.
    EXPECT_EQ(ComputeEquityTax(0, Money("50000"), Money("3000")).tax, 0);
    EXPECT_EQ(ComputeEquityTax(0).rate, 0);
}

TEST(OneOffIncome, NonResidentWagesAndBonus)
{
    // The monthly table taxes what is left after 5,000: 25,000 × 20 % − 1,410 = 3,590. One cent
    // past the edge, 3,000.01 × 10 % − 210 = 90.001, the rate changes but the rounded tax does
    // not.
    const struct {
        const char* wages;
        const char* taxable;
        int rate;
        const char* tax;
    } wages[] = {
        {"30000", "25000.00", 20, "3590.00"},
        {"5000", "0.00", 0, "0.00"},
        {"8000", "3000.00", 3, "90.00"},
        {"8000.01", "3000.01", 10, "90.00"},
    };
    for (const auto& c : wages) {
        SCOPED_TRACE(c.wages);
        const NonResidentWagesTax t = ComputeNonResidentWagesTax(Money(c.wages));
        EXPECT_EQ(FormatMoney(t.taxable), c.taxable);
        EXPECT_EQ(t.rate, c.rate);
        EXPECT_EQ(FormatMoney(t.tax), c.tax);
    }

    // No 5,000 comes off a bonus. A sixth of it finds the row and the quick deduction is taken six
    // times, which keeps the tax level across an edge: 18,000 and 18,000.01 both owe 540.00.
    const struct {
        const char* bonus;
        const char* perMonth;
        int rate;
        const char* quick;
        const char* tax;
    } bonuses[] = {
        // (10,000 × 10 % − 210) × 6.
        {"60000", "10000.00", 10, "210.00", "4740.00"},
        {"18000", "3000.00", 3, "0.00", "540.00"},
        // 3,000.0016… a month is in the 10 % row: 1,800.001 − 6 × 210.
        {"18000.01", "3000.00", 10, "210.00", "540.00"},
        {"100", "16.67", 3, "0.00", "3.00"},
        {"0", "0.00", 0, "0.00", "0.00"},
    };
    for (const auto& c : bonuses) {
        SCOPED_TRACE(c.bonus);
        const NonResidentBonusTax t = ComputeNonResidentBonusTax(Money(c.bonus));
        // This figure is rounded, so it must not be used to find the row: 18,000 and 18,000.01
        // both show 3,000.00 but have different rates.
        EXPECT_EQ(FormatMoney(t.perMonth), c.perMonth);
        EXPECT_EQ(t.rate, c.rate);
        EXPECT_EQ(FormatMoney(t.quickDeduction), c.quick);
        EXPECT_EQ(FormatMoney(t.tax), c.tax);
    }
}

TEST(OneOffIncome, NonResidentPaymentsByTheMonthlyTable)
{
    // Labour and royalty payments count at 80 %, author's payments at 56 %. 3,750 × 80 % = 3,000
    // ends on the first edge and stays at 3 %, while 50,000 × 80 % = 40,000 owes 40,000 × 30 % −
    // 4,410 = 7,590.
    const struct {
        PaymentKind kind;
        const char* amount;
        const char* incomeAmount;
        int rate;
        const char* quick;
        const char* tax;
    } cases[] = {
        // 8,000 × 10 % − 210; no 800 rule.
        {PaymentKind::kLabour, "10000", "8000.00", 10, "210.00", "590.00"},
        {PaymentKind::kLabour, "3750", "3000.00", 3, "0.00", "90.00"},
        {PaymentKind::kLabour, "500", "400.00", 3, "0.00", "12.00"},
        // 10,000 × 80 % × 70 % = 5,600.
        {PaymentKind::kAuthor, "10000", "5600.00", 10, "210.00", "350.00"},
        // 0.0056 shows 0.01; its 3 % is no cent.
        {PaymentKind::kAuthor, "0.01", "0.01", 3, "0.00", "0.00"},
        // 560.0728 shows 560.07; the tax is on the whole of it.
        {PaymentKind::kAuthor, "1000.13", "560.07", 3, "0.00", "16.80"},
        {PaymentKind::kRoyalty, "50000", "40000.00", 30, "4410.00", "7590.00"},
        {PaymentKind::kRoyalty, "0", "0.00", 0, "0.00", "0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " " + c.amount);
        const NonResidentPaymentTax t = ComputeNonResidentPaymentTax(c.kind, Money(c.amount));
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(FormatMoney(t.incomeAmount), c.incomeAmount);
        EXPECT_EQ(t.rate, c.rate);
        EXPECT_EQ(FormatMoney(t.quickDeduction), c.quick);
        EXPECT_EQ(FormatMoney(t.tax), c.tax);
    }
    // The widest payment in hundredths of a cent still fits.
    EXPECT_EQ(FormatMoney(ComputeNonResidentPaymentTax(PaymentKind::kLabour, kMaxMoney).incomeAmount),
              "79999999999999.99");
}

TEST(OneOffIncome, OutOfRangeIsRefused)
{
    // Amounts must lie from 0 to kMaxMoney, with both ends allowed, and years and months must be
    // at least 1. The wage and the tax already withheld are checked as well as the amount being
    // taxed.
    EXPECT_THROW(ComputeSeveranceTax(-1, 0), std::invalid_argument);
    EXPECT_THROW(ComputeSeveranceTax(0, kMaxMoney + 1), std::invalid_argument);
    EXPECT_THROW(ComputeEarlyRetirementTax(1, 0), std::invalid_argument);
    EXPECT_THROW(ComputeInternalRetirementTax(1, 0, 1), std::invalid_argument);
    EXPECT_THROW(ComputeInternalRetirementTax(1, 1, -1), std::invalid_argument);
    EXPECT_THROW(ComputeEquityTax(1, 0, -1), std::invalid_argument);
    EXPECT_THROW(ComputeNonResidentWagesTax(-1), std::invalid_argument);
    EXPECT_THROW(ComputeNonResidentBonusTax(kMaxMoney + 1), std::invalid_argument);
    EXPECT_THROW(ComputeNonResidentPaymentTax(PaymentKind::kRoyalty, -1), std::invalid_argument);
    EXPECT_EQ(kEquityRules.until, "2027-12-31");
}

} // namespace
