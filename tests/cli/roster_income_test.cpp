// talvex-calc roster with a month's bonus and labour sheets: import --kind, the report's
// sections, a refused sheet on standard error, and roster person.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/run_calc.h"
#include "tests/ledger/ledger_fixtures.h"

namespace {

using ledger_test::PersonId;

class RosterIncome : public testing::Test {
protected:
    std::string Sheet(const std::string& name, const std::string& csv) const
    {
        ledger_test::WriteFile(dir_ / name, csv);
        return (dir_ / name).string();
    }
    Result Run(std::vector<std::string> args) const
    {
        args.insert(args.begin(), {"roster", "--ledger", (dir_ / "ledger.sqlite").string()});
        return RunCalc(args);
    }

private:
    ledger_test::ScratchDir dir_;
};

const std::string kWages = "姓名,证件类型,证件号码,本期收入\n张三,居民身份证," + PersonId(1) + ",10000\n";
const std::string kBonus = "姓名*,证件类型*,证件号码*,全年一次性奖金额*,免税收入\n张三,居民身份证," +
    PersonId(1) + ",36000,\n李四,居民身份证," + PersonId(2) + ",36001,\n";
const std::string kLabour = "姓名*,证件类型*,证件号码*,所得项目*,收入*\n王五,居民身份证," + PersonId(3) +
    ",一般劳务报酬所得,2000\n王五,居民身份证," + PersonId(3) + ",一般劳务报酬所得,3000\n";

TEST_F(RosterIncome, ImportsEachKindAndReportsItsSection)
{
    ASSERT_EQ(Run({"import", "--month", "2024-01", Sheet("w.csv", kWages)}).status, 0);
    Result r = Run({"import", "--kind", "bonus", "--month", "2024-01", Sheet("b.csv", kBonus)});
    ASSERT_EQ(r.status, 0) << r.err;
    r = Run({"import", "--kind", "labour", "--month", "2024-01", Sheet("l.csv", kLabour)});
    ASSERT_EQ(r.status, 0) << r.err;
    r = Run({"report", "--month", "2024-01", "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.ends_with(
        "\"total_tax\": \"150.00\", \"bonus\": [{\"id_number\": \"" + PersonId(1) +
        "\", \"name\": \"张三\", \"bonus\": \"36000.00\", \"exempt\": \"0.00\", \"tax\": \"1080.00\"}, "
        "{\"id_number\": \"" +
        PersonId(2) +
        "\", \"name\": \"李四\", \"bonus\": \"36001.00\", \"exempt\": \"0.00\", \"tax\": \"3390.10\"}], "
        "\"labour\": [{\"id_number\": \"" +
        PersonId(3) +
        "\", \"name\": \"王五\", \"kind\": \"一般劳务报酬所得\", \"income\": \"5000.00\", \"income_amount\": "
        "\"4000.00\", \"tax\": \"800.00\"}], \"bonus_tax\": \"4470.10\", \"labour_tax\": \"800.00\", "
        "\"month_tax\": \"5420.10\"}\n"))
        << r.out;
    r = Run({"report", "--month", "2024-01"});
    EXPECT_NE(r.out.find("\n\n劳务报酬所得\n"), std::string::npos) << r.out;

    // A bonus sheet already there is replaced only when asked; the record names the kind.
    r = Run({"import", "--kind", "bonus", "--month", "2024-01", Sheet("b.csv", kBonus)});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("已有 2024-01 月的全年一次性奖金收入表; --replace replaces it"), std::string::npos)
        << r.err;
    EXPECT_EQ(
        Run({"import", "--kind", "bonus", "--month", "2024-01", "--replace", Sheet("b.csv", kBonus)}).status,
        0);
    r = Run({"history", "--format", "json"});
    for (const char* action : {"\"import-bonus\"", "\"import-labour\"", "\"replace-bonus\""})
        EXPECT_NE(r.out.find(action), std::string::npos) << action << r.out;
}

TEST_F(RosterIncome, ASecondBonusInTheYearIsRefusedNamingTheFirst)
{
    ASSERT_EQ(Run({"import", "--kind", "bonus", "--month", "2024-01", Sheet("b.csv", kBonus)}).status, 0);
    const std::string before = Run({"history"}).out;
    const Result r =
        Run({"import", "--kind", "bonus", "--month", "2024-12",
             Sheet("b2.csv",
                   "姓名,证件类型,证件号码,全年一次性奖金额\n李四,居民身份证," + PersonId(2) + ",1000\n")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "row 2, 全年一次性奖金额: 此人 2024 年已有全年一次性奖金（2024-01 月），一年只能有一次\n");
    EXPECT_EQ(Run({"history"}).out, before);
    EXPECT_EQ(Run({"report", "--month", "2024-12"}).status, 1);
}

TEST_F(RosterIncome, PersonShowsTheYearAndItsSettlement)
{
    ASSERT_EQ(Run({"import", "--month", "2024-01", Sheet("w.csv", kWages)}).status, 0);
    ASSERT_EQ(Run({"import", "--kind", "bonus", "--month", "2024-01", Sheet("b.csv", kBonus)}).status, 0);
    Result r = Run({"person", "--id", PersonId(1), "--year", "2024", "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("{\"id_number\": \"" + PersonId(1) +
                                  "\", \"year\": 2024, \"wages\": {\"months\": [{\"month\": 1, \"income\": "
                                  "\"10000.00\", "))
        << r.out;
    EXPECT_TRUE(r.out.ends_with(
        "\"total_tax\": \"150.00\"}, \"bonus\": [{\"month\": \"2024-01\", \"bonus\": \"36000.00\", "
        "\"exempt\": "
        "\"0.00\", \"tax\": \"1080.00\"}], \"labour\": [], \"settlement\": {\"income\": \"10000.00\", "
        "\"income_amount\": \"10000.00\", \"deductions\": \"60000.00\", \"taxable\": \"0.00\", \"rate\": 0, "
        "\"quick_deduction\": \"0.00\", \"tax\": \"0.00\", \"bonus_tax\": \"1080.00\", \"prepaid\": "
        "\"150.00\", "
        "\"balance\": \"-150.00\", \"filing\": \"refund\"}}\n"))
        << r.out;
    r = Run({"person", "--id", PersonId(1), "--year", "2024"});
    EXPECT_NE(r.out.find("\n全年一次性奖金收入\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n汇算结果\t申请退税\n"), std::string::npos) << r.out;
    r = Run({"person", "--id", PersonId(9), "--year", "2024"});
    EXPECT_EQ(r.status, 1);

    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"import", "--kind", "pension", "--month", "2024-01", "x.csv"},
             {"opening", "--kind", "bonus", "--month", "2024-02", "x.csv"},
             {"person", "--year", "2024"},
             {"person", "--id", PersonId(1), "--year", "24"},
         }) {
        const Result usage = Run(args);
        EXPECT_EQ(usage.status, 2) << args[0] << " " << args[2] << ": " << usage.err;
    }
}

} // namespace
