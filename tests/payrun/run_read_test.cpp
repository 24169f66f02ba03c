// A run's month read back: each person's line takes the report's tax by 证件号码.
#include <gtest/gtest.h>

#include <string>

#include "formats/RunReport.h"
#include "ledger/PayrollRun.h"
#include "tests/ledger/ledger_fixtures.h"

namespace {

using namespace ledger;
using ledger_test::PersonId;

payrun::ContributionRules Rules()
{
    return payrun::ContributionRules::Parse(R"({"cities": {"上海": {
  "pension": [{"from": "2025-01", "floor": "7460", "ceiling": "37302", "employee": "8", "employer": "16",
               "rounding": "cent", "source": "t"}],
  "medical": [{"from": "2025-01", "floor": "7460", "ceiling": "37302", "employee": "2", "employer": "10",
               "rounding": "cent", "source": "t"}],
  "unemployment": "not-applicable", "housing_fund": "not-applicable"
}}})",
                                            "rules.json");
}

// The report may list the people in another order than the run: each still gets their own tax. A
// report without one of the run's people is a damaged ledger, not another person's tax.
TEST(RunRead, EachPersonsLineTakesTheirOwnTaxWhateverTheReportsOrder)
{
    ledger_test::ScratchDir dir;
    Ledger book = Ledger::Open(dir / "ledger.sqlite");
    book.AddCompany({"91350100M000100Y43", "测试公司", "上海"});
    book.UseCompany("91350100M000100Y43");
    book.SetPayItems({{"基本工资", PayItemKind::kEarning}});
    ledger_test::WriteFile(dir / "list.csv",
                           "姓名,证件类型,证件号码,基本工资\n张三,居民身份证," + PersonId(1) +
                               ",40000\n李四,居民身份证," + PersonId(2) + ",9000\n");
    ASSERT_EQ(payrun::RunPayroll(book, {2025, 1}, Rules(), dir / "list.csv").status, ImportStatus::kImported);
    const payrun::RunMonth straight = payrun::ReadRun(book, {2025, 1});
    ASSERT_EQ(straight.people.size(), 2u);
    ASSERT_NE(straight.people[0].tax, straight.people[1].tax);

    MonthReport report = book.Report({2025, 1});
    std::swap(report.people[0], report.people[1]);
    EXPECT_EQ(payrun::RunReportJson(payrun::ReadRun(book, *book.ReadStoredRun({2025, 1}), report)),
              payrun::RunReportJson(straight));
    report.people[0].idNumber = PersonId(3);
    EXPECT_THROW(payrun::ReadRun(book, *book.ReadStoredRun({2025, 1}), report), LedgerError);
}

} // namespace
