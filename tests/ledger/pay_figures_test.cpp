// A person's rows as the ledger reads them into the one cumulative rule: the cases a payroll
// clerk meets in a year, each sheet column where it counts, the opening figures, and a year that
// gives what the withholding page gives for the same person, month by month.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/CumulativeRule.h"
#include "payroll/PayFigures.h"

namespace {

using namespace ledger;
using iit::MonthRow;
using iit::Yuan;

struct Row {
    int month;
    std::map<PayAmount, Cents> amounts;
    bool lowIncome = false;
    bool firstWages = false;
};

std::vector<MonthRow> RunRows(const std::vector<Row>& rows,
                              const std::array<Cents, kOpeningFigureCount>* opening = nullptr)
{
    iit::CumulativeRule rule;
    if (opening != nullptr)
        rule.SetOpening(OpeningFiguresOf(*opening));
    std::vector<MonthRow> out;
    for (const Row& r : rows) {
        std::array<Cents, kPayAmountCount> amounts{};
        for (const auto& [column, cents] : r.amounts)
            amounts[column] = cents;
        out.push_back(rule.Add(PayFigures(r.month, amounts, r.lowIncome, r.firstWages)));
    }
    return out;
}

std::vector<Cents> Taxes(const std::vector<MonthRow>& results)
{
    std::vector<Cents> taxes;
    for (const MonthRow& r : results)
        taxes.push_back(r.tax);
    return taxes;
}

std::vector<Row> Months(int from, int to, std::map<PayAmount, Cents> amounts)
{
    std::vector<Row> rows;
    for (int m = from; m <= to; ++m)
        rows.push_back(Row{m, amounts});
    return rows;
}

struct RuleCase {
    const char* name;
    std::vector<Row> rows;
    std::vector<Cents> taxes; // each row's tax
    Cents lastAllowance; // the last row's cumulative basic deduction
};

TEST(PayFigures, TableOfCases)
{
    const std::vector<RuleCase> cases = {
        // 10,000 a month all year: 5,000 taxable a month at 3 %, then 10 % from the month the
        // cumulative taxable income passes 36,000 (August: 40,000 × 10 % − 2,520 − 1,050).
        {"full year",
         Months(1, 12, {{kIncome, Yuan(10000)}}),
         {15000, 15000, 15000, 15000, 15000, 15000, 15000, 43000, 50000, 50000, 50000, 50000},
         Yuan(60000)},
        // Only the months employed count 5,000 each.
        {"May to September",
         Months(5, 9, {{kIncome, Yuan(20000)}}),
         {45000, 45000, 108000, 150000, 150000},
         Yuan(25000)},
        // No row in March: not employed then, no 5,000 for it; April goes on from what was withheld.
        {"gap month",
         {Row{1, {{kIncome, Yuan(10000)}}}, Row{2, {{kIncome, Yuan(10000)}}},
          Row{4, {{kIncome, Yuan(10000)}}}},
         {15000, 15000, 15000},
         Yuan(15000)},
        // The 60,000 rule: nothing taxable until the income passes 60,000 (November).
        {"60,000 rule",
         [] {
             std::vector<Row> rows = Months(1, 12, {{kIncome, Yuan(6000)}});
             for (Row& r : rows)
                 r.lowIncome = true;
             return rows;
         }(),
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 18000, 18000},
         Yuan(60000)},
        // First wages of the year in July: 5,000 for every month since January.
        {"first wages", {Row{7, {{kIncome, Yuan(40000)}}, false, true}}, {15000}, Yuan(35000)},
        {"first wages not claimed", {Row{7, {{kIncome, Yuan(40000)}}}}, {105000}, Yuan(5000)},
        // Relief lowers the tax; what it lowered stays lowered, and relief beyond the tax gives 0.
        {"relief",
         {Row{1, {{kIncome, Yuan(20000)}, {kRelief, Yuan(100)}}}, Row{2, {{kIncome, Yuan(20000)}}},
          Row{3, {{kIncome, Yuan(20000)}, {kRelief, Yuan(5000)}}}},
         {35000, 45000, 0},
         Yuan(15000)},
        // Tax-free income is not income.
        {"tax-free income", {Row{1, {{kIncome, Yuan(20000)}, {kTaxFree, Yuan(5000)}}}}, {30000}, Yuan(5000)},
        // A month of no income withholds nothing and refunds nothing.
        {"no refund",
         {Row{1, {{kIncome, Yuan(50000)}}}, Row{2, {}}, Row{3, {{kIncome, Yuan(5000)}}}},
         {198000, 0, 0},
         Yuan(15000)},
        // Half a cent rounds up: 5,000.50 taxable at 3 % is 150.015.
        {"rounding", {Row{1, {{kIncome, 1000050}}}}, {15002}, Yuan(5000)},
    };
    for (const RuleCase& c : cases) {
        const std::vector<MonthRow> results = RunRows(c.rows);
        EXPECT_EQ(Taxes(results), c.taxes) << c.name;
        EXPECT_EQ(results.back().cumulativeAllowance, c.lastAllowance) << c.name;
    }
}

TEST(PayFigures, CumulativeColumns)
{
    // The special deductions and the five other deductions are summed over the rows; the six
    // 累计 columns and 累计个人养老金 are cumulative in the sheet, so only the month's row counts.
    const std::vector<MonthRow> r = RunRows({
        Row{1,
            {{kIncome, Yuan(30000)},
             {kPension, Yuan(800)},
             {kMedical, Yuan(200)},
             {kUnemployment, Yuan(50)},
             {kHousingFund, Yuan(1000)},
             {kChildEducation, Yuan(2000)},
             {kRent, Yuan(1500)},
             {kPrivatePension, Yuan(1000)},
             {kAnnuity, Yuan(100)},
             {kDonation, Yuan(300)}}},
        Row{2,
            {{kIncome, Yuan(30000)},
             {kPension, Yuan(800)},
             {kMedical, Yuan(200)},
             {kUnemployment, Yuan(50)},
             {kHousingFund, Yuan(1000)},
             {kChildEducation, Yuan(4000)},
             {kRent, Yuan(3000)},
             {kInfantCare, Yuan(2000)},
             {kPrivatePension, Yuan(1000)},
             {kHealthInsurance, Yuan(200)},
             {kDeferredPension, Yuan(50)},
             {kOther, Yuan(25)}}},
    });
    const MonthRow& feb = r[1];
    EXPECT_EQ(feb.cumulativeIncome, Yuan(60000));
    EXPECT_EQ(feb.cumulativeAllowance, Yuan(10000));
    EXPECT_EQ(feb.cumulativeSpecial, Yuan(4100));
    EXPECT_EQ(feb.cumulativeAdditional, Yuan(9000));
    EXPECT_EQ(feb.cumulativeOther, Yuan(100 + 300 + 200 + 50 + 25 + 1000));
    EXPECT_EQ(feb.cumulativeTaxable, Yuan(60000 - 10000 - 4100 - 9000 - 1675));
    EXPECT_EQ(feb.rate, 3);
    EXPECT_EQ(feb.quickDeduction, 0);
    EXPECT_EQ(feb.cumulativeTax, 105675);
    EXPECT_EQ(feb.withheldBefore, r[0].tax);
    EXPECT_EQ(feb.tax, feb.cumulativeTax - r[0].tax);
}

TEST(PayFigures, OpeningFiguresCarryTheYearBefore)
{
    // A ledger started in July: January to June as the opening figures, July's row after them.
    std::array<Cents, kOpeningFigureCount> opening{};
    opening[kOpeningIncome] = Yuan(62000);
    opening[kOpeningTaxFree] = Yuan(2000);
    opening[kOpeningAllowance] = Yuan(30000);
    opening[kOpeningSpecial] = Yuan(6000);
    opening[kOpeningOther] = Yuan(600);
    opening[kOpeningRelief] = Yuan(50);
    opening[kOpeningWithheld] = Yuan(600);
    const std::vector<MonthRow> r =
        RunRows({Row{7, {{kIncome, Yuan(10000)}, {kPension, Yuan(1000)}}}}, &opening);
    EXPECT_EQ(r[0].cumulativeIncome, Yuan(70000));
    EXPECT_EQ(r[0].cumulativeAllowance, Yuan(35000));
    EXPECT_EQ(r[0].cumulativeSpecial, Yuan(7000));
    EXPECT_EQ(r[0].cumulativeOther, Yuan(600));
    EXPECT_EQ(r[0].cumulativeTaxable, Yuan(27400));
    EXPECT_EQ(r[0].cumulativeTax, Yuan(822));
    EXPECT_EQ(r[0].cumulativeRelief, Yuan(50));
    EXPECT_EQ(r[0].withheldBefore, Yuan(600));
    EXPECT_EQ(r[0].tax, Yuan(172));
}

TEST(PayFigures, MatchesTheWithholdingPageMonthByMonth)
{
    // The same person as the withholding page computes them: a steady month from `first`.
    for (const int first : {1, 4}) {
        for (const iit::BasicDeduction deduction :
             {iit::BasicDeduction::kMonthsEmployed, iit::BasicDeduction::kFirstWages}) {
            const iit::MonthInput input{Yuan(28000), Yuan(3100), Yuan(3000), Yuan(250)};
            const iit::WithholdingYear page = iit::ComputeWithholding(first, input, std::nullopt, deduction);
            std::vector<Row> rows;
            for (int m = first; m <= 12; ++m) {
                Row r{m,
                      {{kIncome, input.wage},
                       {kPension, input.special},
                       {kChildEducation, input.additional * (m - first + 1)},
                       {kOther, input.other}}};
                r.firstWages = deduction == iit::BasicDeduction::kFirstWages;
                rows.push_back(r);
            }
            const std::vector<MonthRow> ours = RunRows(rows);
            ASSERT_EQ(ours.size(), page.months.size());
            for (std::size_t i = 0; i < ours.size(); ++i) {
                const iit::MonthRow& p = page.months[i];
                SCOPED_TRACE("from " + std::to_string(first) + ", month " + std::to_string(p.month));
                EXPECT_EQ(ours[i].cumulativeIncome, p.cumulativeIncome);
                EXPECT_EQ(ours[i].cumulativeAllowance, p.cumulativeAllowance);
                EXPECT_EQ(ours[i].cumulativeSpecial, p.cumulativeSpecial);
                EXPECT_EQ(ours[i].cumulativeAdditional, p.cumulativeAdditional);
                EXPECT_EQ(ours[i].cumulativeOther, p.cumulativeOther);
                EXPECT_EQ(ours[i].cumulativeTaxable, p.cumulativeTaxable);
                EXPECT_EQ(ours[i].rate, p.rate);
                EXPECT_EQ(ours[i].cumulativeTax, p.cumulativeTax);
                EXPECT_EQ(ours[i].tax, p.tax);
            }
        }
    }
}

} // namespace
