// Cumulative withholding on wages, the bonus both ways, the deduction chooser and the table texts.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/Withholding.h"
#include "core/WithholdingColumns.h"
#include "tests/core/money_cases.h"

namespace {

using namespace iit;

using money_test::Money;

// Gives the months' taxes in row order as text, so one comparison covers a whole year and a
// failure prints readable amounts. The first entry is the year's first month, which need not be
// January.
std::vector<std::string> Taxes(const WithholdingYear& year)
{
    std::vector<std::string> out;
    for (const MonthRow& m : year.months)
        out.push_back(FormatMoney(m.tax));
    return out;
}

// Wage, special, additional and other deductions, in that order. With the monthly 5,000 also taken
// off, each month adds 30,000 − 5,000 − 4,500 − 2,000 = 18,500 to the taxable sum, the figure most
// of the expected taxes below build on.
const MonthInput kWorkedMonth{Yuan(30000), Yuan(4500), Yuan(2000), 0};

TEST(Money, ParseAndFormat)
{
    // The accepted form is an optional minus, at least one digit, and optionally a point with one
    // or two digits; commas, spaces, a plus and an exponent are refused. An empty optional keeps a
    // refused text apart from a true 0. The limit is the same for both signs, and a text too long
    // for 64 bits is refused rather than wrapped.
    const struct {
        const char* text;
        std::optional<Cents> cents;
    } cases[] = {
        {"1234.56", 123456},
        {"1234.5", 123450},
        {"1234", 123400},
        {"0.01", 1},
        {"0", 0},
        {"-0.50", -50},
        {"99999999999999.99", kMaxMoney},
        {"100000000000000", std::nullopt},
        {"100000000000000000000000", std::nullopt},
        {"-100000000000000.00", std::nullopt},
        {"1.234", std::nullopt},
        {"1.", std::nullopt},
        {".5", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+1", std::nullopt},
        {"1,234.00", std::nullopt},
        {" 1", std::nullopt},
        {"1e3", std::nullopt},
        {"1.2.3", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseMoney(c.text), c.cents) << c.text;

    EXPECT_EQ(FormatMoney(123456), "1234.56");
    // Amounts under one yuan need a leading 0 and a padded fraction, and the sign has to survive a
    // whole part of 0: −5 cents is "-0.05".
    EXPECT_EQ(FormatMoney(5), "0.05");
    EXPECT_EQ(FormatMoney(-5), "-0.05");
    EXPECT_EQ(FormatMoney(0), "0.00");
    EXPECT_EQ(FormatMoney(kMaxMoney), "99999999999999.99");
    // INT64_MIN has no positive counterpart in 64 bits, so a formatter that simply negated its
    // input would overflow here. Formatting therefore covers the full integer range, not just
    // amounts up to kMaxMoney.
    EXPECT_EQ(FormatMoney(INT64_MIN), "-92233720368547758.08");
    EXPECT_EQ(FormatMoney(Yuan(27480), true), "27,480.00");
    EXPECT_EQ(FormatMoney(-123456789, true), "-1,234,567.89");
    // Three integer digits is the longest whole part that takes no comma.
    EXPECT_EQ(FormatMoney(99999, true), "999.99");
}

TEST(Withholding, WorkedExample)
{
    // Each month withholds the tax on the year so far less what was withheld before. February:
    // 37,000 × 10 % − 2,520 = 1,180, less 555, is 625. August crosses into 20 %: 148,000 × 20 % −
    // 16,920 = 12,680, less the 10,430 up to July, is 2,250.
    const WithholdingYear year = ComputeWithholding(1, kWorkedMonth, Yuan(36000));
    EXPECT_EQ(Taxes(year),
              (std::vector<std::string>{"555.00", "625.00", "1850.00", "1850.00", "1850.00", "1850.00",
                                        "1850.00", "2250.00", "3700.00", "3700.00", "3700.00", "3700.00"}));
    EXPECT_EQ(FormatMoney(year.totalTax), "27480.00");

    const MonthRow& aug = year.months[7];
    EXPECT_EQ(aug.month, 8);
    EXPECT_EQ(aug.cumulativeIncome, Yuan(240000));
    EXPECT_EQ(aug.cumulativeAllowance, Yuan(40000));
    EXPECT_EQ(aug.cumulativeSpecial, Yuan(36000));
    EXPECT_EQ(aug.cumulativeAdditional, Yuan(16000));
    // The three sums above, 40,000 + 36,000 + 16,000, with no other deductions; 240,000 less this
    // 92,000 is the taxable 148,000.
    EXPECT_EQ(aug.CumulativeDeductions(), Yuan(92000));
    EXPECT_EQ(aug.cumulativeTaxable, Yuan(148000));
    EXPECT_EQ(aug.rate, 20);
    EXPECT_EQ(aug.quickDeduction, Yuan(16920));
    EXPECT_EQ(aug.cumulativeTax, Yuan(12680));
    // The special deduction is money that leaves the pay, so it comes off here along with the tax.
    // The additional deduction of 2,000 only lowers the tax and stays in the pay.
    EXPECT_EQ(aug.afterTax, Yuan(30000 - 4500 - 2250));
    EXPECT_EQ(year.months.back().cumulativeTax, Yuan(27480));
    // The total covers wages only; the bonus of 36,000 and its tax are not in it.
    EXPECT_EQ(year.totalAfterTax, Yuan(12 * 25500 - 27480));

    ASSERT_TRUE(year.bonus);
    // 36,000 ÷ 12 = 3,000 lies exactly on the first monthly edge, so the whole bonus is taxed at 3
    // %.
    EXPECT_EQ(FormatMoney(year.bonus->separateTax), "1080.00");
    EXPECT_EQ(year.bonus->separateRate, 3);
    // Joined to December: 222000 + 36000 taxed at 20 % is 34680, 7200 more than 27480.
    EXPECT_EQ(FormatMoney(year.bonus->combinedTax), "7200.00");
    EXPECT_EQ(year.bonus->lower, LowerBonusTax::kSeparate);

    // One yuan more moves the whole bonus to the next row: 36,001 × 10 % − 210 = 3,390.10, which
    // is 2,310.10 more tax.
    const WithholdingYear above = ComputeWithholding(1, kWorkedMonth, Money("36001"));
    EXPECT_EQ(FormatMoney(above.bonus->separateTax), "3390.10");
    EXPECT_FALSE(ComputeWithholding(1, kWorkedMonth).bonus);
}

// One month, December, with taxable = wage − 5000: each annual row edge and its neighbour.
TEST(Withholding, AnnualTableEdges)
{
    // The quick deductions make neighbouring rows agree at their edge: 144,000 × 10 % − 2,520 and
    // 144,000 × 20 % − 16,920 are both 11,880. A wrong rate or quick deduction would therefore
    // show up as a jump in the tax from one row to the next. Half a cent rounds up.
    const struct {
        const char* taxable;
        int rate;
        const char* quick;
        const char* tax;
    } cases[] = {
        {"0.00", 0, "0.00", "0.00"},
        {"0.01", 3, "0.00", "0.00"},
        {"0.49", 3, "0.00", "0.01"}, // 0.0147
        {"0.50", 3, "0.00", "0.02"}, // 0.015 rounds up
        {"16.50", 3, "0.00", "0.50"}, // 0.495
        {"36000.00", 3, "0.00", "1080.00"},
        {"36000.01", 10, "2520.00", "1080.00"},
        {"36000.05", 10, "2520.00", "1080.01"}, // 3600.005
        {"144000.00", 10, "2520.00", "11880.00"},
        {"144000.01", 20, "16920.00", "11880.00"},
        {"300000.00", 20, "16920.00", "43080.00"},
        {"300000.01", 25, "31920.00", "43080.00"},
        {"420000.00", 25, "31920.00", "73080.00"},
        {"420000.01", 30, "52920.00", "73080.00"},
        {"660000.00", 30, "52920.00", "145080.00"},
        {"660000.01", 35, "85920.00", "145080.00"},
        {"960000.00", 35, "85920.00", "250080.00"},
        {"960000.01", 45, "181920.00", "250080.00"},
        {"99999999994999.99", 45, "181920.00", "44999999815830.00"}, // the widest wage
    };
    for (const auto& c : cases) {
        // Adding one month's allowance makes the taxable amount come out as the table gives it.
        // The last row brings the wage to exactly kMaxMoney, the largest accepted.
        const MonthInput dec{Money(c.taxable) + kMonthlyAllowance, 0, 0, 0};
        // The row is copied because the year it belongs to is a temporary that ends with this
        // statement.
        const MonthRow row = ComputeWithholding(12, dec).months.at(0);
        EXPECT_EQ(FormatMoney(row.cumulativeTaxable), c.taxable);
        EXPECT_EQ(row.rate, c.rate) << c.taxable;
        EXPECT_EQ(FormatMoney(row.quickDeduction), c.quick) << c.taxable;
        EXPECT_EQ(FormatMoney(row.cumulativeTax), c.tax) << c.taxable;
        // Nothing was withheld before the only month, so its tax is the whole cumulative tax.
        EXPECT_EQ(FormatMoney(row.tax), c.tax) << c.taxable;
    }
    EXPECT_EQ(kAnnualTaxTable.effectiveFrom, "2019-01-01");
}

// The separate bonus: the row is found by bonus ÷ 12, exactly, and applies to the whole bonus.
TEST(Withholding, MonthlyTableEdgesForTheBonus)
{
    // The quick deduction is taken once, not twelve times, so unlike the annual table the tax
    // jumps at each edge: 144,000 × 10 % − 210 = 14,190, but one cent more gives 144,000.01 × 20 %
    // − 1,410 = 27,390. These jumps are what make the dead zones tested further down.
    const struct {
        const char* bonus;
        int rate;
        const char* tax;
    } cases[] = {
        {"0.00", 0, "0.00"},
        {"0.01", 3, "0.00"},
        {"36000.00", 3, "1080.00"},
        {"36000.01", 10, "3390.00"}, // ÷ 12 is 3000.0008: above the first row
        {"36001.00", 10, "3390.10"},
        {"144000.00", 10, "14190.00"},
        {"144000.01", 20, "27390.00"},
        {"300000.00", 20, "58590.00"},
        {"300000.01", 25, "72340.00"},
        {"420000.00", 25, "102340.00"},
        {"420000.01", 30, "121590.00"},
        {"660000.00", 30, "193590.00"},
        {"660000.01", 35, "223840.00"},
        {"960000.00", 35, "328840.00"},
        {"960000.01", 45, "416840.00"},
    };
    for (const auto& c : cases) {
        // The second argument is the year's taxable amount that the bonus would be joined to. It
        // has no part in the separate tax, so 0 will do.
        const BonusTax b = ComputeBonusTax(Money(c.bonus), 0);
        EXPECT_EQ(b.separateRate, c.rate) << c.bonus;
        EXPECT_EQ(FormatMoney(b.separateTax), c.tax) << c.bonus;
    }
    EXPECT_EQ(kMonthlyTaxTable.effectiveFrom, "2019-01-01");
}

TEST(Withholding, FirstMonthAfterJanuary)
{
    const WithholdingYear year = ComputeWithholding(7, kWorkedMonth);
    ASSERT_EQ(year.months.size(), 6u);
    EXPECT_EQ(year.months.front().month, 7);
    EXPECT_EQ(year.months.back().month, 12);
    // The allowance counts from the first month, so July starts the brackets afresh.
    EXPECT_EQ(year.months.front().cumulativeAllowance, Yuan(5000));
    // Six months at 5,000. The six months' taxable 111,000 × 10 % − 2,520 gives the 8,580 total
    // below.
    EXPECT_EQ(year.months.back().cumulativeAllowance, Yuan(30000));
    EXPECT_EQ(Taxes(year),
              (std::vector<std::string>{"555.00", "625.00", "1850.00", "1850.00", "1850.00", "1850.00"}));
    EXPECT_EQ(FormatMoney(year.totalTax), "8580.00");
}

TEST(Withholding, YearBelowTheAllowance)
{
    const WithholdingYear year = ComputeWithholding(1, MonthInput{Yuan(4000), Yuan(400), 0, 0}, Yuan(36000));
    for (const MonthRow& m : year.months) {
        // The row's taxable amount is held at 0, yet the bonus below is joined to the negative
        // balance, so the shortfall has to be kept apart from this figure.
        EXPECT_EQ(m.cumulativeTaxable, 0) << m.month;
        EXPECT_EQ(m.rate, 0);
        EXPECT_EQ(m.quickDeduction, 0);
        EXPECT_EQ(m.cumulativeTax, 0);
        EXPECT_EQ(m.tax, 0);
        EXPECT_EQ(m.afterTax, Yuan(3600));
    }
    EXPECT_EQ(year.totalTax, 0);
    // December stands at 48000 − 60000 − 4800 = −16800, so joined only 19200 is taxed, at 3 %.
    EXPECT_EQ(FormatMoney(year.bonus->combinedTax), "576.00");
    EXPECT_EQ(FormatMoney(year.bonus->separateTax), "1080.00");
    // Joined is the cheaper way here because the unused deductions absorb 16,800 of the bonus. In
    // the worked example the separate way won.
    EXPECT_EQ(year.bonus->lower, LowerBonusTax::kCombined);
    // A bonus the shortfall absorbs adds nothing joined; separately it is still taxed.
    const BonusTax small = ComputeBonusTax(Yuan(1000), -Yuan(16800));
    EXPECT_EQ(small.combinedTax, 0);
    EXPECT_EQ(small.separateTax, Yuan(30));
    // With no tax either way neither is lower, and the result says so instead of favouring one.
    EXPECT_EQ(ComputeBonusTax(0, 0).lower, LowerBonusTax::kEqual);
}

// A month with little pay lowers the cumulative tax below what was withheld: it withholds
// nothing, and the months after it go on from what was actually withheld.
TEST(Withholding, NoRefundWhenTheCumulativeTaxFalls)
{
    // Each such month takes 1,000 − 5,000 − 500 − 2,000 = −6,500 off the cumulative taxable
    // amount, which is what makes the tax to date fall.
    const MonthInput low{Yuan(1000), Yuan(500), Yuan(2000), 0};
    const std::vector<MonthInput> months{kWorkedMonth, low, kWorkedMonth, low};
    // This form takes one input for each month from September to December, so the months can
    // differ.
    const WithholdingYear year = ComputeWithholding(9, months);
    const struct {
        const char* cumulativeTax;
        const char* tax;
    } expected[] = {
        {"555.00", "555.00"}, // taxable 18500
        {"360.00", "0.00"}, // 12000: 195 less than withheld
        {"915.00", "360.00"}, // 30500: 915 − 555 withheld, not 915 − 360
        {"720.00", "0.00"}, // 24000
    };
    ASSERT_EQ(year.months.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(FormatMoney(year.months[i].cumulativeTax), expected[i].cumulativeTax) << i;
        EXPECT_EQ(FormatMoney(year.months[i].tax), expected[i].tax) << i;
    }
    // With no tax withheld and none handed back, the pay is just 1,000 − 500.
    EXPECT_EQ(year.months[1].afterTax, Yuan(500));
    // More was withheld than December's cumulative tax; the annual return settles it.
    EXPECT_EQ(FormatMoney(year.totalTax), "915.00");
}

// The 60,000 rule: nothing is withheld while the year's income stays at 60,000 or below, and
// the deduction stands at 60,000 from January.
TEST(Withholding, SixtyThousandRuleWithholdsNothingUpToSixtyThousand)
{
    // Several of these wages land exactly on 60,000: 5,000 in December, 7,500 in August, 12,000 in
    // May and 60,000 in January. That tests the limit itself, which must still withhold nothing.
    for (const Cents wage : {Yuan(1), Yuan(5000), Yuan(7500), Yuan(12000), Yuan(60000)}) {
        const WithholdingYear year =
            ComputeWithholding(1, MonthInput{wage, 0, 0, 0}, std::nullopt, BasicDeduction::kLowIncome);
        for (const MonthRow& m : year.months) {
            EXPECT_EQ(m.cumulativeAllowance, Yuan(60000)) << m.month;
            if (m.cumulativeIncome <= Yuan(60000)) {
                EXPECT_EQ(m.cumulativeTaxable, 0) << FormatMoney(wage) << " " << m.month;
                EXPECT_EQ(m.tax, 0) << FormatMoney(wage) << " " << m.month;
            } else {
                // With no other deductions, income past 60,000 is taxable from the first cent
                // over.
                EXPECT_GT(m.cumulativeTaxable, 0);
            }
        }
    }
}

TEST(Withholding, TheBasicDeductionOfEachWay)
{
    const struct {
        int firstMonth;
        BasicDeduction deduction;
        MonthInput month;
        std::vector<std::string> allowances; // 累计减除费用, the first months
        // Must be at least as long as the allowances, whose size bounds the loop that reads both.
        std::vector<std::string> taxes;
    } cases[] = {
        // 10000 a month less 1000: taxable 9000 m − 60000, past 0 in July.
        {1,
         BasicDeduction::kLowIncome,
         {Yuan(10000), Yuan(1000), 0, 0},
         {"60000.00", "60000.00", "60000.00", "60000.00", "60000.00", "60000.00", "60000.00", "60000.00"},
         {"0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "90.00", "270.00"}},
        // The same without the rule: 4000 m taxable from January.
        {1,
         BasicDeduction::kMonthsEmployed,
         {Yuan(10000), Yuan(1000), 0, 0},
         {"5000.00", "10000.00", "15000.00"},
         {"120.00", "120.00", "120.00"}},
        // First wages in July: 35000 deducted in July, 40000 in August.
        {7,
         BasicDeduction::kFirstWages,
         kWorkedMonth,
         {"35000.00", "40000.00", "45000.00", "50000.00", "55000.00", "60000.00"},
         {"0.00", "210.00", "555.00", "1115.00", "1850.00", "1850.00"}},
        {7, BasicDeduction::kMonthsEmployed, kWorkedMonth, {"5000.00", "10000.00"}, {"555.00", "625.00"}},
        // From January the first-wages rule changes nothing.
        {1, BasicDeduction::kFirstWages, kWorkedMonth, {"5000.00", "10000.00"}, {"555.00", "625.00"}},
    };
    // In the first-wages case the months before July count towards the deduction, 7 × 5,000 =
    // 35,000 at once. August then has 60,000 − 40,000 − 13,000 = 7,000 taxable, which at 3 % is
    // 210, where counting from July alone gives 625.
    for (const auto& c : cases) {
        const WithholdingYear year = ComputeWithholding(c.firstMonth, c.month, std::nullopt, c.deduction);
        for (std::size_t i = 0; i < c.allowances.size(); ++i) {
            EXPECT_EQ(FormatMoney(year.months[i].cumulativeAllowance), c.allowances[i])
                << c.firstMonth << " " << i;
            EXPECT_EQ(FormatMoney(year.months[i].tax), c.taxes[i]) << c.firstMonth << " " << i;
        }
    }
    // The month table's 累计减除费用 column shows it.
    const WithholdingYear first =
        ComputeWithholding(7, kWorkedMonth, std::nullopt, BasicDeduction::kFirstWages);
    // Row 0 holds the headings, so row 1 is July; column 2 follows the month and the cumulative
    // income.
    EXPECT_EQ(WithholdingTableCells(first)[1][2], "35000.00");
    // The 60,000 rule is for a year from January only.
    EXPECT_THROW(ComputeWithholding(2, kWorkedMonth, std::nullopt, BasicDeduction::kLowIncome),
                 std::invalid_argument);
}

// At every bracket edge of the separate tax: the last bonus before the zone, the first and the
// last in it, and the first past it, which keeps exactly what the edge keeps.
TEST(BonusDeadZone, EveryEdge)
{
    // The zone ends where the after-tax amount catches up with that at the edge. For the first
    // edge, x − (x × 10 % − 210) = 34,920 gives x = 38,566.66…, so 38,566.66 is the last bonus
    // inside and 38,566.67 the first outside.
    const struct {
        const char* edge;
        const char* keptAtEdge;
        const char* last;
        const char* pastLast;
    } edges[] = {
        {"36000.00", "34920.00", "38566.66", "38566.67"},
        {"144000.00", "129810.00", "160499.99", "160500.00"},
        {"300000.00", "241410.00", "318333.32", "318333.33"},
        {"420000.00", "317660.00", "447499.99", "447500.00"},
        {"660000.00", "466410.00", "706538.45", "706538.46"},
        {"960000.00", "631160.00", "1119999.99", "1120000.00"},
    };
    for (const auto& e : edges) {
        const Cents edge = Money(e.edge), last = Money(e.last), past = Money(e.pastLast);
        // The edge itself is still taxed at the lower rate, so it is the best amount and not part
        // of the zone.
        EXPECT_FALSE(FindBonusDeadZone(edge).has_value()) << e.edge;
        EXPECT_FALSE(FindBonusDeadZone(past).has_value()) << e.pastLast;
        EXPECT_EQ(FindBonusDeadZone(past + 1).has_value(), false) << e.pastLast;
        EXPECT_EQ(past - ComputeBonusTax(past, 0).separateTax, Money(e.keptAtEdge)) << e.pastLast;
        // The first cent inside, a point in the middle and the last cent. At 38,566.66 the tax
        // rounds to 3,646.67, which leaves 34,919.99, one cent short, so even the end of the zone
        // has a shortfall above 0.
        for (const Cents inside : {edge + 1, (edge + last) / 2, last}) {
            const std::optional<BonusDeadZone> zone = FindBonusDeadZone(inside);
            ASSERT_TRUE(zone.has_value()) << FormatMoney(inside);
            EXPECT_EQ(zone->edge, edge);
            EXPECT_EQ(FormatMoney(zone->keptAtEdge), e.keptAtEdge);
            EXPECT_EQ(FormatMoney(zone->last), e.last);
            EXPECT_EQ(zone->kept, inside - ComputeBonusTax(inside, 0).separateTax);
            EXPECT_EQ(zone->shortfall, zone->keptAtEdge - zone->kept);
            EXPECT_GT(zone->shortfall, 0);
        }
    }
    // These lie below the first edge or past the last zone, which ends before 1,120,000. The top
    // rate has no further edge, so no zone can follow it.
    for (const Cents none : {Cents{0}, Yuan(1), Yuan(35999), Yuan(2000000), kMaxMoney})
        EXPECT_FALSE(FindBonusDeadZone(none).has_value()) << FormatMoney(none);
}

TEST(BonusDeadZone, TheIssuesExampleAndItsWords)
{
    // At 36,000 the tax is 1,080 and 34,920 is left; at 36,001 the tax is 3,390.10 and 32,610.90.
    const BonusTax at = ComputeBonusTax(Yuan(36000), 0);
    EXPECT_EQ(at.separateTax, Yuan(1080));
    EXPECT_FALSE(at.deadZone.has_value());
    const BonusTax above = ComputeBonusTax(Yuan(36001), 0);
    EXPECT_EQ(FormatMoney(above.separateTax), "3390.10");
    ASSERT_TRUE(above.deadZone.has_value());
    EXPECT_EQ(FormatMoney(above.deadZone->kept), "32610.90");
    EXPECT_EQ(FormatMoney(above.deadZone->shortfall), "2309.10");
    // The text's range begins one cent above the edge, since the edge is outside the zone. The
    // shortfall is 34,920 − 32,610.90 = 2,309.10.
    EXPECT_EQ(DeadZoneText(*above.deadZone),
              "奖金处于多发少得区间（36000.01至38566.66）：税后比发36000.00少2309.10");
    // The flag groups the digits by thousands. 38,000 × 10 % − 210 = 3,590 of tax leaves 34,410,
    // which is 510 less than at the edge.
    EXPECT_EQ(DeadZoneText(*ComputeBonusTax(Yuan(38000), 0).deadZone, true),
              "奖金处于多发少得区间（36,000.01至38,566.66）：税后比发36,000.00少510.00");
    // The year's bonus carries it.
    EXPECT_TRUE(ComputeWithholding(1, kWorkedMonth, Yuan(38000)).bonus->deadZone.has_value());
}

TEST(Withholding, RejectsInputsOutOfRange)
{
    EXPECT_THROW(ComputeWithholding(0, kWorkedMonth), std::invalid_argument);
    EXPECT_THROW(ComputeWithholding(13, kWorkedMonth), std::invalid_argument);
    // The list must reach from the first month to December exactly: eleven inputs are one too few
    // from January but fit from February.
    const std::vector<MonthInput> eleven(11, kWorkedMonth);
    EXPECT_THROW(ComputeWithholding(1, eleven), std::invalid_argument);
    EXPECT_NO_THROW(ComputeWithholding(2, eleven));
    EXPECT_THROW(ComputeWithholding(1, MonthInput{-1, 0, 0, 0}), std::invalid_argument);
    EXPECT_THROW(ComputeWithholding(1, MonthInput{0, 0, 0, kMaxMoney + 1}), std::invalid_argument);
    EXPECT_THROW(ComputeWithholding(1, kWorkedMonth, -Yuan(1)), std::invalid_argument);
    // Every input at its widest still computes without overflow.
    const WithholdingYear widest = ComputeWithholding(1, MonthInput{kMaxMoney, 0, 0, 0}, kMaxMoney);
    // Twelve widest wages and the bonus come to about 1.3 × 10^17 cents, and 45 times that is
    // about 5.85 × 10^18. That still fits in a signed 64-bit integer, but with less than a factor
    // of two to spare.
    EXPECT_EQ(widest.months.back().rate, 45);
    EXPECT_GT(widest.bonus->combinedTax, 0);
}

TEST(AdditionalDeductions, SumOfAChoice)
{
    // The two counts are worth 2,000 each and the flag 400. Housing is a single choice, so loan
    // interest and rent can't be added together. Negative counts and shares count as 0 instead of
    // lowering the sum.
    const struct {
        AdditionalDeductionChoice choice;
        Cents sum;
    } cases[] = {
        {{}, 0},
        {{2, 1, true, Housing::kRentLargeCity, ElderlyCare::kOnlyChild, 0},
         Yuan(4000 + 2000 + 400 + 1500 + 3000)},
        {{0, 0, false, Housing::kLoanInterest, ElderlyCare::kNone, 0}, Yuan(1000)},
        {{0, 0, false, Housing::kRentMediumCity, ElderlyCare::kNone, 0}, Yuan(1100)},
        {{0, 0, false, Housing::kRentSmallCity, ElderlyCare::kNone, 0}, Yuan(800)},
        {{0, 3, false, Housing::kNone, ElderlyCare::kShared, Yuan(1000)}, Yuan(6000 + 1000)},
        {{0, 0, false, Housing::kNone, ElderlyCare::kShared, Yuan(2000)}, Yuan(1500)}, // one sibling's most
        {{0, 0, false, Housing::kNone, ElderlyCare::kNone, Yuan(1000)}, 0}, // a share needs kShared
        {{-1, -2, false, Housing::kNone, ElderlyCare::kShared, -Yuan(1)}, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(SumAdditionalDeductions(cases[i].choice), cases[i].sum) << i;
}

TEST(WithholdingTable, ColumnsByKeyWithTheirCellsAndTotals)
{
    // By December the cumulative 3,540,000 is in the 45 % row, as was November's, so the month's
    // tax is simply 295,000 × 45 % = 132,750. The year's is 3,540,000 × 45 % − 181,920 =
    // 1,411,080.
    const WithholdingYear year = ComputeWithholding(1, MonthInput{Yuan(300000), 0, 0, 0});
    const MonthRow& dec = year.months.back();
    const struct {
        const char* key;
        const char* heading;
        // Money is held in cents, while the month and the rate are plain numbers; the cell text
        // adds the unit each column needs.
        std::int64_t value;
        const char* cell;
        // Only the month's tax and the after-tax pay have totals. The other columns checked leave
        // the cell empty, as adding up cumulative sums or rates would mean nothing.
        const char* total;
    } cases[] = {
        {"month", "月份", 12, "12月", "合计"},
        {"income", "本期收入", Yuan(300000), "300,000.00", ""},
        {"cumulative_allowance", "累计减除费用", Yuan(60000), "60,000.00", ""},
        {"cumulative_deductions", "累计扣除合计", Yuan(60000), "60,000.00", ""},
        {"rate", "税率", 45, "45%", ""},
        {"tax", "本期应预扣预缴税额", Yuan(132750), "132,750.00", "1,411,080.00"},
        {"after_tax", "税后收入", Yuan(167250), "167,250.00", "2,188,920.00"},
    };
    for (const auto& c : cases) {
        const WithholdingColumn* column = FindWithholdingColumn(c.key);
        ASSERT_NE(column, nullptr) << c.key;
        EXPECT_EQ(column->heading, c.heading);
        EXPECT_EQ(column->value(dec), c.value) << c.key;
        EXPECT_EQ(CellText(*column, dec, true), c.cell) << c.key;
        EXPECT_EQ(TotalCellText(*column, year, true), c.total) << c.key;
    }
    EXPECT_EQ(FindWithholdingColumn("nonesuch"), nullptr);
}

TEST(WithholdingTable, TsvAndCsv)
{
    // A start in November keeps the table to two months, the second of which already reaches the
    // 10 % row.
    const WithholdingYear year = ComputeWithholding(11, kWorkedMonth);
    const std::string header =
        "月份\t累计收入额\t累计减除费用\t累计专项扣除\t累计专项附加扣除\t累计其他扣除\t累计应纳税所得额\t"
        "税率\t速算扣除数\t累计应纳税额\t本期应预扣预缴税额\t税后收入\n";
    EXPECT_EQ(
        WithholdingTableTsv(year),
        header +
            "11月\t30000.00\t5000.00\t4500.00\t2000.00\t0.00\t18500.00\t3%\t0.00\t555.00\t555.00\t24945.00\n"
            "12月\t60000.00\t10000.00\t9000.00\t4000.00\t0.00\t37000.00\t10%\t2520.00\t1180.00\t625.00\t"
            "24875.00\n"
            "合计\t\t\t\t\t\t\t\t\t\t1180.00\t49820.00\n");

    const std::string csv = WithholdingTableCsv(year);
    // The text begins with the UTF-8 byte order mark, which helps spreadsheet programs read the
    // Chinese headings. Searching backwards from position 0 can match only at the very start.
    ASSERT_EQ(csv.rfind("\xEF\xBB\xBF月份,累计收入额,", 0), 0u);
    EXPECT_NE(csv.find(",本期应预扣预缴税额,税后收入\r\n11月,30000.00,"), std::string::npos);
    const std::string total = "\r\n合计,,,,,,,,,,1180.00,49820.00\r\n";
    // Without this check a shorter text would make the subtraction below wrap round, and substr
    // would throw.
    ASSERT_GE(csv.size(), total.size());
    EXPECT_EQ(csv.substr(csv.size() - total.size()), total);
    std::size_t lines = 0, bareLineFeeds = 0;
    for (std::size_t i = 0; i < csv.size(); ++i) {
        if (csv[i] != '\n')
            continue;
        ++lines;
        // The test for the first position comes first so that the byte before it is never read.
        if (i == 0 || csv[i - 1] != '\r')
            ++bareLineFeeds;
    }
    // The headings, two months and the total, each with its own line end, the last included.
    EXPECT_EQ(lines, 4u);
    EXPECT_EQ(bareLineFeeds, 0u);
}

} // namespace
