/*
 * Checks the rules applied to imported sheets before and while tax is worked out: who may take the
 * yearly 60,000 deduction, when a separate bonus is allowed, how large a column's total may grow,
 * and the tax on bonus and labour payment rows. The rule functions take plain rows, ids and
 * months, so no ledger is opened here. Problems come back as values, either a BadRow with row,
 * column and reason or an optional that is empty when all is well.
 */
#include <gtest/gtest.h>

#include "core/Money.h"
#include "payroll/ImportChecks.h"
#include "payroll/IncomeRows.h"

namespace {

using namespace ledger;

PayRow Row(int line, bool lowIncome)
{
    PayRow r;
    r.row = line;
    r.lowIncome = lowIncome;
    return r;
}

TEST(LowIncomeRule, OnlyAYearFromJanuaryTakesTheSixtyThousand)
{
    // The second row does not take the deduction, so it must never be reported, whatever the
    // ledger holds on that person.
    const std::vector<PayRow> rows = {Row(2, true), Row(3, false), Row(4, true)};
    EXPECT_FALSE(NeedsYearStart({2025, 1}, rows)); // January starts the year itself
    // The ledger's earlier months matter only when the month is past January and at least one row
    // takes the deduction.
    EXPECT_TRUE(NeedsYearStart({2025, 3}, rows));
    EXPECT_FALSE(NeedsYearStart({2025, 3}, {Row(2, false)}));

    // Person 7 has a January row or opening figures from January; 8 does not; 9 does not take it.
    const std::vector<std::int64_t> ids = {7, 9, 8};
    EXPECT_TRUE(LowIncomeFromJanuary({2025, 1}, rows, ids, {}).empty());
    // ids runs parallel to rows. Row 2 is person 7, who is in the set; row 3 is person 9, who does
    // not claim; row 4 is person 8, who claims but is not in the set, and so is the one reported.
    const std::vector<BadRow> bad = LowIncomeFromJanuary({2025, 3}, rows, ids, {7});
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_EQ(bad[0].row, 4);
    EXPECT_EQ(bad[0].column, "适用6万元减除");
    EXPECT_EQ(bad[0].reason, "6万元减除须从1月起适用，此人在账本中的本年记录不是从1月开始");
}

TEST(LowIncomeRule, OpeningFiguresCountFromJanuaryWithEveryMonthsBasicDeduction)
{
    struct Case {
        int month;
        Cents allowance;
        bool fromJanuary;
    };
    // The allowance must reach 5,000 for each month before the opening one: 3 × 5,000 for April,
    // 11 × 5,000 for December. One cent less fails, and more than that passes.
    const Case cases[] = {
        {4, money::Yuan(15000), true}, // January to March
        {4, money::Yuan(15000) - 1, false}, {4, money::Yuan(20000), true},
        {2, money::Yuan(5000), true},       {2, 0, false},
        {12, money::Yuan(55000), true},     {12, money::Yuan(50000), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpeningFromJanuary(c.month, c.allowance), c.fromJanuary) << c.month << ' ' << c.allowance;
}

TEST(BonusRules, TheSeparateBonusEndsWith2027)
{
    EXPECT_FALSE(BonusMonthProblem({2027, 12}));
    EXPECT_FALSE(BonusMonthProblem({2024, 1}));
    EXPECT_EQ(BonusMonthProblem({2028, 1}).value_or(""),
              "全年一次性奖金单独计税执行至 2027-12-31，2028-01 月的奖金应并入当月工资薪金");
}

TEST(BonusRules, APersonHasOneBonusAYear)
{
    std::vector<BonusRow> rows(3);
    rows[0].row = 2;
    rows[1].row = 3;
    rows[2].row = 4;
    // Each row is its own person here, so rows, personOf and ids line up index by index.
    const std::vector<std::size_t> personOf = {0, 1, 2};
    const std::vector<std::int64_t> ids = {11, 0, 12}; // the second is new to the ledger
    // 11 had a bonus in March; 12's is this month's own, as a replaced sheet has it.
    const std::unordered_map<std::int64_t, YearMonth> earlier = {
        {11, {2025, 3}}, {12, {2025, 6}}, {0, {2025, 1}}};
    const std::vector<BadRow> bad =
        SecondBonuses({2025, 6}, "全年一次性奖金额", rows, personOf, ids, earlier);
    // Id 0 stands for a person not yet in the ledger, so the entry under 0 must not count against
    // row 3. Row 4's bonus is in the month being imported and is no second one; only March against
    // June is left.
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_EQ(bad[0].row, 2);
    EXPECT_EQ(bad[0].column, "全年一次性奖金额");
    EXPECT_EQ(bad[0].reason, "此人 2025 年已有全年一次性奖金（2025-03 月），一年只能有一次");
}

TEST(ColumnTotals, EachColumnsTotalStaysWithinOneAmount)
{
    struct Case {
        std::vector<Cents> first, second; // two rows of two columns
        std::optional<std::size_t> over;
    };
    const Cents max = money::kMaxMoney;
    // Totals are kept per column: max in each of two columns passes, while one cent more in the
    // same column fails. When both are over, the lower index is given, and a negative amount makes
    // room for a later one.
    const Case cases[] = {
        {{1, 2}, {3, 4}, std::nullopt},
        {{max, 0}, {0, max}, std::nullopt},
        {{max, 0}, {1, 0}, 0},
        {{0, max}, {0, 1}, 1},
        {{max, max}, {max, max}, 0}, // past what 64 bits hold: still seen
        {{-5, 0}, {max, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        ColumnTotals totals(2);
        for (const std::vector<Cents>* row : {&c.first, &c.second})
            for (std::size_t a = 0; a < 2; ++a)
                totals.Add(a, (*row)[a]);
        EXPECT_EQ(totals.FirstOver(), c.over);
    }
    // The member pointer picks which amounts to add up, and the result is the field's own index.
    // max plus one cent is the smallest excess.
    std::vector<PayRow> rows(2);
    rows[0].amounts[kRelief] = max;
    rows[1].amounts[kRelief] = 1;
    EXPECT_EQ(FirstColumnOver(rows, &PayRow::amounts), std::optional<std::size_t>(kRelief));
    EXPECT_EQ(ColumnTotalProblem("减免税额"), "减免税额 的合计超过 99,999,999,999,999.99，超出可计算的范围");
}

// 46,000 − 4,000 − 2,000 leaves 40,000. A twelfth, 3,333.33, falls in the 10 % band, and that rate
// then applies to the whole sum with the quick deduction taken once: 4,000 − 210 = 3,790. The two
// reliefs, 100 and 50, bring it to 3,640.
TEST(SheetTax, ABonusIsTaxedByTheMonthlyTableOnATwelfth)
{
    std::array<Cents, kBonusAmountCount> a{};
    a[kBonus] = money::Yuan(46000);
    a[kBonusTaxFree] = money::Yuan(4000);
    a[kBonusOther] = money::Yuan(2000);
    a[kBonusRelief] = money::Yuan(100);
    a[kBonusTreatyRelief] = money::Yuan(50);
    const BonusTaxFigures f = BonusTaxOf(a);
    EXPECT_EQ(f.taxable, money::Yuan(40000));
    EXPECT_EQ(f.rate, 10);
    EXPECT_EQ(f.quickDeduction, money::Yuan(210));
    EXPECT_EQ(f.taxDue, money::Yuan(3790));
    EXPECT_EQ(f.relief, money::Yuan(150));
    EXPECT_EQ(f.tax, money::Yuan(3640));
    a[kBonusRelief] = money::Yuan(90000); // relief goes no further than the tax
    EXPECT_EQ(BonusTaxOf(a).tax, 0);
    // Cleared so that the reliefs above cannot be what makes the tax 0.
    a = {};
    a[kBonus] = money::Yuan(1000);
    a[kBonusTaxFree] = money::Yuan(2000); // never a taxable amount below 0
    EXPECT_EQ(BonusTaxOf(a).taxable, 0);
    EXPECT_EQ(BonusTaxOf(a).tax, 0);
}

// 5,600 − 200 − 400 = 5,000 is the base for the expense. Taken on the full 5,600 it would be
// 1,120, not 1,000, so the order of the two steps shows in the result.
TEST(SheetTax, ALabourPaymentsDeductionsComeOffBeforeTheExpense)
{
    std::array<Cents, kLabourAmountCount> a{};
    a[kLabourIncome] = money::Yuan(5600);
    a[kLabourHealthInsurance] = money::Yuan(200);
    a[kLabourTaxes] = money::Yuan(400);
    LabourTaxFigures f = LabourTaxOf(iit::PaymentKind::kLabour, a);
    EXPECT_EQ(f.deductions, money::Yuan(600));
    EXPECT_EQ(f.expense, money::Yuan(1000)); // 20 % of 5,000
    EXPECT_EQ(f.incomeAmount, money::Yuan(4000));
    EXPECT_EQ(f.taxDue, money::Yuan(800));
    // The 200 of insurance stays from above, leaving 2,800. That is not over 4,000, so the expense
    // is the flat 800 and not 20 %, which would be 560.
    a[kLabourIncome] = money::Yuan(3000);
    a[kLabourTaxes] = 0;
    a[kLabourRelief] = money::Yuan(100);
    f = LabourTaxOf(iit::PaymentKind::kLabour, a);
    EXPECT_EQ(f.expense, money::Yuan(800));
    EXPECT_EQ(f.taxDue, money::Yuan(400)); // (3,000 − 200 − 800) × 20 %
    EXPECT_EQ(f.relief, money::Yuan(100));
    EXPECT_EQ(f.tax, money::Yuan(300));

    // The text must match exactly; a trailing space already gives no kind.
    EXPECT_EQ(LabourKind("一般劳务报酬所得"), iit::PaymentKind::kLabour);
    EXPECT_EQ(LabourKind("其他非连续劳务报酬"), iit::PaymentKind::kLabour);
    EXPECT_FALSE(LabourKind("保险营销员佣金收入")); // the cumulative method's
    EXPECT_FALSE(LabourKind("一般劳务报酬所得 "));
}

} // namespace
