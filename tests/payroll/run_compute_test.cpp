// The payroll run's figures from a wage list's rows, without a ledger.
#include <gtest/gtest.h>

#include "core/Money.h"
#include "payroll/ImportChecks.h"
#include "payroll/RunCompute.h"
#include "rules_fixture.h"

namespace {

using namespace payrun;
using ledger::PayItemKind;

// Gives whole yuan in cents, so an expected figure with a fraction has to be written in cents:
// 5150 below is 51.50.
Cents Y(std::int64_t yuan) { return money::Yuan(yuan); }

ContributionRules Fixture()
{
    return ContributionRules::Parse(payrun_test::FixtureRulesJson(), "fixture.json");
}

// One item of each kind, in the order Wage's extra values follow. Earnings and tax-free items add
// to the gross, a deduction lowers it, and an after-tax item leaves it alone. Reordering these
// changes what each test's positions mean.
const std::vector<ledger::PayItem> kItems = {
    {"基本工资", PayItemKind::kEarning},
    {"交通补贴", PayItemKind::kTaxFree},
    {"事假", PayItemKind::kDeduction},
    {"工会费", PayItemKind::kAfterTax},
};

// A row of the list: the four items, then 缴费基数 and 公积金基数.
ledger::WageRow Wage(int line, std::string id, std::vector<std::optional<Cents>> extra)
{
    ledger::WageRow row;
    row.row = line;
    row.name = "员工" + std::to_string(line);
    row.idType = "居民身份证";
    row.idNumber = std::move(id);
    row.extra = std::move(extra);
    // Pads a short list with empty cells, so a test can stop at the last value it needs. The two
    // places past the items are the bases, at positions 4 and 5 here; left empty, each falls back
    // to the gross.
    row.extra.resize(kItems.size() + 2);
    return row;
}

TEST(ComputeRun, WorksOutEachPersonsGrossBasesAndSharesInTheListsOrder)
{
    const ContributionRules rules = Fixture();
    std::vector<ledger::WageRow> rows;
    // B comes before A so that a result sorted by ID number would fail the order checks below.
    rows.push_back(Wage(2, "B", {Y(10000), Y(500), Y(200), Y(30)}));
    rows.push_back(Wage(3, "A", {Y(8000), std::nullopt, std::nullopt, std::nullopt, Y(9000), Y(3000)}));
    rows[1].amounts[ledger::kChildEducation] = Y(2000); // the list's own 累计 column stays
    rows[1].note = "调岗";
    const ComputedRun out =
        ComputeRun(rules, {{2025, 7}, payrun_test::kTestCity, ParseRate("7"), kItems}, rows);
    // The message is evaluated on failure alone, when refused does hold a text, so the dereference
    // is sound.
    ASSERT_FALSE(out.refused) << *out.refused;
    EXPECT_TRUE(out.bad.empty());
    const ledger::StoredRun& run = out.run;
    EXPECT_EQ(run.funds, (std::vector<std::string>{"pension", "medical", "unemployment", "housing_fund"}));
    EXPECT_EQ(run.housingFundRate, "7");
    // An ASSERT, since the lines below index both people.
    ASSERT_EQ(run.pay.size(), 2u);
    EXPECT_EQ(run.pay[0].idNumber, "B");
    EXPECT_EQ(run.pay[1].idNumber, "A");

    // 10,000 + 500 tax-free − 200: the base is the gross where the list gives none.
    const ledger::PayRow& b = run.pay[0];
    EXPECT_EQ(b.amounts[ledger::kIncome], Y(10300));
    EXPECT_EQ(b.amounts[ledger::kTaxFree], Y(500));
    EXPECT_EQ(run.figures[0].contributionBase, Y(10300));
    EXPECT_EQ(run.figures[0].housingFundBase, Y(10300));
    EXPECT_EQ(run.figures[0].items, (std::vector<Cents>{Y(10000), Y(500), Y(200), Y(30)}));
    EXPECT_EQ(b.amounts[ledger::kPension], Y(824)); // 8 %
    EXPECT_EQ(b.amounts[ledger::kMedical], Y(209)); // 2 % and 3.00
    EXPECT_EQ(b.amounts[ledger::kUnemployment], 5150); // 0.5 %, 见分进角
    EXPECT_EQ(b.amounts[ledger::kHousingFund], Y(721)); // 7 %, whole yuan
    // The employer's shares stand in the order of run.funds, so index 0 is the pension: 16 % of
    // 10,300 is 1,648.
    EXPECT_EQ(run.figures[0].employer[0], Y(1648));

    // The given bases; the pension's floor holds the housing fund's 3,000 not.
    const ledger::PayRow& a = run.pay[1];
    EXPECT_EQ(a.amounts[ledger::kIncome], Y(8000));
    EXPECT_EQ(a.amounts[ledger::kChildEducation], Y(2000));
    // The list's 9,000 wins over the gross of 8,000, and the pension below is 8 % of it, 720.
    EXPECT_EQ(run.figures[1].contributionBase, Y(9000));
    EXPECT_EQ(a.amounts[ledger::kPension], Y(720));
    EXPECT_EQ(a.amounts[ledger::kHousingFund], Y(210));
    EXPECT_EQ(run.figures[1].note, "调岗");
}

TEST(ComputeRun, RefusesRowsWhoseGrossCannotBePaidAndKeepsTheRest)
{
    std::vector<ledger::WageRow> rows;
    rows.push_back(Wage(2, "A", {Y(100), std::nullopt, Y(101)})); // below nothing
    // The gross is 100 + 50 − 120 = 30, less than the 50 that is tax-free.
    rows.push_back(Wage(3, "B", {Y(100), Y(50), Y(120)})); // tax-free more than the gross
    rows.push_back(Wage(4, "C", {money::kMaxMoney, Y(1)})); // past one amount
    rows.push_back(Wage(5, "D", {Y(9000)}));
    const ComputedRun out =
        ComputeRun(Fixture(), {{2025, 7}, payrun_test::kTestCity, std::nullopt, kItems}, rows);
    // A bad row does not refuse the month here: bad names the three rows, in list order, while D
    // is still worked out. Refusing the list over them is left to the caller.
    ASSERT_FALSE(out.refused);
    ASSERT_EQ(out.bad.size(), 3u);
    EXPECT_EQ(out.bad[0].row, 2);
    EXPECT_EQ(out.bad[0].reason, "扣发项目多于应发与免税项目之和，应发合计为负");
    EXPECT_EQ(out.bad[1].reason, "免税项目多于应发合计（扣发之后），本期免税收入将大于本期收入");
    EXPECT_EQ(out.bad[2].reason, "应发合计过大，超出可计算的范围");
    ASSERT_EQ(out.run.pay.size(), 1u);
    EXPECT_EQ(out.run.pay[0].idNumber, "D");
    EXPECT_EQ(out.run.housingFundRate, "5"); // the period's least, the employer having chosen none
}

TEST(ComputeRun, RefusesTheMonthForTheRulesOrAColumnsTotal)
{
    const ContributionRules rules = Fixture();
    // The fixture's pension rules begin in 2024-07, so this is one month too early, and the
    // refusal has to name the month they start from.
    const ComputedRun early = ComputeRun(rules, {{2024, 6}, payrun_test::kTestCity, std::nullopt, kItems},
                                         {Wage(2, "A", {Y(9000)})});
    ASSERT_TRUE(early.refused);
    EXPECT_NE(early.refused->find("2024-07"), std::string::npos) << *early.refused;

    std::vector<ledger::WageRow> rows;
    for (const char* id : {"A", "B"})
        rows.push_back(Wage(2, id, {money::kMaxMoney / 2 + 1, std::nullopt, std::nullopt, Y(1)}));
    const ComputedRun over =
        ComputeRun(rules, {{2025, 7}, payrun_test::kTestCity, std::nullopt, kItems}, rows);
    // value_or makes a run that was not refused fail as a plain mismatch instead of reading an
    // empty optional.
    EXPECT_EQ(over.refused.value_or(""), ledger::ColumnTotalProblem("本期收入"));

    // The incomes total just 200 yuan, as the after-tax item stays out of the gross, so the
    // refusal must come from that item's own column.
    rows = {Wage(2, "A", {Y(100), std::nullopt, std::nullopt, money::kMaxMoney}),
            Wage(3, "B", {Y(100), std::nullopt, std::nullopt, money::kMaxMoney})};
    EXPECT_EQ(ComputeRun(rules, {{2025, 7}, payrun_test::kTestCity, std::nullopt, kItems}, rows)
                  .refused.value_or(""),
              ledger::ColumnTotalProblem("工会费"));
}

TEST(CityRules, ARunNeedsTheCityAndEveryFundOfTheTaxSheet)
{
    const ContributionRules rules = Fixture();
    EXPECT_FALSE(CityRulesProblem(rules, payrun_test::kTestCity));
    EXPECT_EQ(CityRulesProblem(rules, "别市").value_or(""), "缴费规则中没有别市的数据");
    // Pension has a period, unemployment is marked as not applying, and medical and the housing
    // fund are absent. An absent fund is a problem and a marked one is not. Injury is absent too
    // but goes unnamed, as a run does not require it.
    const ContributionRules lacking = ContributionRules::Parse(
        R"({"cities": {"乙市": {"pension": [{"from": "2024-07", "floor": "1", "ceiling": "2", "employee": "8",
        "employer": "16", "rounding": "cent", "source": "x"}], "unemployment": "not-applicable"}}})",
        "lacking.json");
    EXPECT_EQ(CityRulesProblem(lacking, "乙市").value_or(""),
              "缴费规则中没有乙市的医疗保险、住房公积金，无法计算：请在缴费规则文件 "
              "contribution-rules.json 的 乙市 "
              "下加上；如本单位不缴纳，在其中写明 \"medical\": \"not-applicable\"、\"housing_fund\": "
              "\"not-applicable\"");
    // The marked unemployment fund is left out of the run's funds, not carried with zeros.
    EXPECT_EQ(RunFunds(lacking, "乙市"), std::vector<Fund>{Fund::Pension});
}

} // namespace
