// talvex-calc payrun, run as a program: an employer's settings and pay items, a month run from its
// wage list, the report, and refusals that leave the ledger as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/run_calc.h"
#include "tests/ledger/ledger_fixtures.h"

namespace {

using ledger_test::PersonId;

class Payrun : public testing::Test {
protected:
    Payrun()
    {
        File("rules.json", R"({"cities": {"上海": {
  "pension": [{"from": "2025-01", "floor": "7460", "ceiling": "37302", "employee": "8", "employer": "16",
               "rounding": "cent", "source": "t"}],
  "medical": "not-applicable", "unemployment": "not-applicable",
  "housing_fund": [{"from": "2025-01", "floor": "2690", "ceiling": "37302", "employee_min": "5",
                    "employee_max": "7", "rounding": "yuan", "source": "t"}]}}})");
    }
    std::string File(const std::string& name, const std::string& text) const
    {
        ledger_test::WriteFile(dir_ / name, text);
        return (dir_ / name).string();
    }
    Result Run(const std::string& command, std::vector<std::string> args) const
    {
        args.insert(args.begin(), {command, "--ledger", (dir_ / "ledger.sqlite").string()});
        return RunCalc(args);
    }
    std::string Rules() const { return (dir_ / "rules.json").string(); }
    std::string Ledger() const { return (dir_ / "ledger.sqlite").string(); }

private:
    ledger_test::ScratchDir dir_;
};

const std::string kTaxId = "91350100M000100Y43";

TEST_F(Payrun, AMonthFromSettingsToReport)
{
    ASSERT_EQ(
        Run("roster", {"company", "add", "--tax-id", kTaxId, "--name", "甲公司", "--city", "上海"}).status,
        0);
    // Outside 上海's 5 %–7 %: set with a warning, and a month is refused with it.
    Result r =
        Run("roster", {"company", "set", "--tax-id", kTaxId, "--housing-fund-rate", "8", "--rules", Rules()});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("warning: 住房公积金缴存比例 8% 不在上海的范围 5%～7% 内"), std::string::npos)
        << r.err;
    const std::string one = File("one.csv", "姓名,证件类型,证件号码\n张三,居民身份证," + PersonId(1) + "\n");
    r = Run("payrun", {"run", "--month", "2025-01", "--rules", Rules(), one});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("8% 不在上海的范围"), std::string::npos) << r.err;
    ASSERT_EQ(
        Run("roster", {"company", "set", "--tax-id", kTaxId, "--housing-fund-rate", "7", "--rules", Rules()})
            .status,
        0);

    r = Run("payrun", {"items", "--set", File("bad.csv", "项目,类型\n基本工资,应发\n奖金,奖励\n")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("row 3, 类型: 应为 应发、免税、扣发 或 税后扣款：奖励\n"), std::string::npos)
        << r.err;
    EXPECT_EQ(Run("payrun", {"items"}).out, "");
    ASSERT_EQ(
        Run("payrun", {"items", "--set", File("items.csv", "项目,类型\n基本工资,应发\n房租,税后扣款\n")})
            .status,
        0);
    EXPECT_EQ(Run("payrun", {"items", "--company", kTaxId}).out, "基本工资\t应发\n房租\t税后扣款\n");

    const std::string list = File(
        "list.csv", "姓名,证件类型,证件号码,基本工资,房租\n张三,居民身份证," + PersonId(1) + ",40000,1000\n");
    r = Run("payrun", {"run", "--month", "2025-01", "--rules", Rules(), list});
    ASSERT_EQ(r.status, 0) << r.err;
    r = Run("payrun", {"report", "--month", "2025-01", "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // 37302 × 8 % = 2984.16 and 2611.14 to the yuan; tax (40000 − 5000 − 5595.16) × 3 % = 882.1452, 882.15 to the cent.
    EXPECT_NE(r.out.find("\"company\": \"" + kTaxId + "\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"employee\": {\"pension\": \"2984.16\", \"housing_fund\": \"2611.00\"}"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\"tax\": \"882.15\", \"after_tax_deductions\": \"1000.00\", \"net\": \"32522.69\""),
              std::string::npos)
        << r.out;
    // roster reads the same month.
    r = Run("roster", {"report", "--month", "2025-01", "--format", "json"});
    EXPECT_NE(r.out.find("\"tax\": \"882.15\""), std::string::npos) << r.out;

    // Refused: already there; an unknown heading; a bad row. The month stays as it was.
    const std::string before = Run("payrun", {"report", "--month", "2025-01", "--format", "csv"}).out;
    r = Run("payrun", {"run", "--month", "2025-01", "--rules", Rules(), list});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("--replace"), std::string::npos) << r.err;
    r = Run("payrun",
            {"run", "--month", "2025-01", "--replace", "--rules", Rules(),
             File("unknown.csv", "姓名,证件类型,证件号码,津贴\n张三,居民身份证," + PersonId(1) + ",1\n")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("津贴"), std::string::npos) << r.err;
    r = Run(
        "payrun",
        {"run", "--month", "2025-01", "--replace", "--rules", Rules(),
         File("badrow.csv", "姓名,证件类型,证件号码,基本工资\n张三,居民身份证," + PersonId(1) + ",abc\n")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("row 2, 基本工资: 不是数字：abc\n"), std::string::npos) << r.err;
    EXPECT_EQ(Run("payrun", {"report", "--month", "2025-01", "--format", "csv"}).out, before);

    const std::string xlsx = File("out.xlsx", "");
    r = Run("payrun", {"report", "--month", "2025-01", "--format", "xlsx", "--output", xlsx});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ReadFile(xlsx).starts_with("PK"));
}

// Running March after April changes April's tax and net: said on standard error, the run done.
TEST_F(Payrun, AnEarlierMonthRunAfterALaterOneWarnsWhoseLaterFiguresChanged)
{
    ASSERT_EQ(
        Run("roster", {"company", "add", "--tax-id", kTaxId, "--name", "甲公司", "--city", "上海"}).status,
        0);
    ASSERT_EQ(Run("payrun", {"items", "--set", File("items.csv", "项目,类型\n基本工资,应发\n")}).status, 0);
    const std::string list =
        File("list.csv", "姓名,证件类型,证件号码,基本工资\n张三,居民身份证," + PersonId(1) + ",40000\n");
    Result r = Run("payrun", {"run", "--month", "2025-04", "--rules", Rules(), list});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
    r = Run("payrun", {"run", "--month", "2025-03", "--rules", Rules(), list});
    EXPECT_EQ(r.status, 0) << r.err;
    // April alone, the housing fund at the city's 5 % (1865.00): (40000 − 5000 − 4849.16) × 3 % = 904.53;
    // after March, (2 × 30150.84) × 10 % − 2520 − 904.53 = 2605.64.
    EXPECT_NE(
        r.err.find("talvex-calc payrun: warning: 此后各月的个税（和工资表计算的实发工资）已随之改变：2025-04 "
                   "月：张三（" +
                   PersonId(1) + "）个税 904.53 → 2605.64\n"),
        std::string::npos)
        << r.err;
    EXPECT_NE(
        Run("payrun", {"report", "--month", "2025-04", "--format", "json"}).out.find("\"tax\": \"2605.64\""),
        std::string::npos);
}

TEST_F(Payrun, UsageErrors)
{
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {},
             {"frobnicate"},
             {"run", "--month", "2025-01"},
             {"run", "--month", "2025-13", "x.csv"},
             {"report"},
             {"report", "--month", "2025-01", "--format", "xlsx"},
             {"items", "--format", "csv"},
         }) {
        const Result r = Run("payrun", args);
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args[0]) << ": " << r.err;
    }
}

// What a run hands out: payslips whose text names each person with the net pay, and the tax
// client's sheet, which another ledger imports to the same report.
TEST_F(Payrun, ARunsSlipsAndTaxSheet)
{
    ASSERT_EQ(
        Run("roster", {"company", "add", "--tax-id", kTaxId, "--name", "甲公司", "--city", "上海"}).status,
        0);
    ASSERT_EQ(
        Run("payrun", {"items", "--set", File("items.csv", "项目,类型\n基本工资,应发\n房租,税后扣款\n")})
            .status,
        0);
    const std::string list =
        File("list.csv",
             "工号,姓名,证件类型,证件号码,基本工资,房租,备注\n1,张三,居民身份证," + PersonId(1) +
                 ",40000,1000,试用期满\n2,李四,居民身份证," + PersonId(2) + ",8000,,\n");
    ASSERT_EQ(Run("payrun", {"run", "--month", "2025-01", "--rules", Rules(), list}).status, 0);

    const std::string pdf = File("slips.pdf", "");
    Result r = Run("payrun", {"slips", "--month", "2025-01", "--output", pdf});
    ASSERT_EQ(r.status, 0) << r.err;
#ifndef _WIN32 // poppler's pdftotext is a Linux program: scripts/test-windows reads Windows' PDF
    std::string shown;
    if (FILE* pipe = popen(("pdftotext -enc UTF-8 '" + pdf + "' -").c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            shown.append(buffer, n);
        pclose(pipe);
    }
    // The rate is the city's least, 5 %. 张三: 2984.16 and 1865 (37302 × 5 % to the yuan); tax
    // (40000 − 5000 − 4849.16) × 3 % = 904.53; net 40000 − 4849.16 − 904.53 − 1000 = 33246.31.
    // 李四: 640 and 400; tax (8000 − 5000 − 1040) × 3 % = 58.80; net 6901.20.
    for (const char* expected : {"张三", "33,246.31", "李四", "6,901.20", "甲公司"})
        EXPECT_NE(shown.find(expected), std::string::npos) << expected << "\n" << shown;
#endif

    const std::string sheet = File("taxsheet.xlsx", "");
    ASSERT_EQ(Run("payrun", {"taxsheet", "--month", "2025-01", "--output", sheet}).status, 0);
    const std::string report = Run("roster", {"report", "--month", "2025-01"}).out;
    const std::string other = File("other.sqlite", "");
    std::filesystem::remove(other);
    r = RunCalc({"roster", "--ledger", other, "import", "--month", "2025-01", sheet});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(RunCalc({"roster", "--ledger", other, "report", "--month", "2025-01"}).out, report);

    // The list's 备注 ends each person's line; the sheet imported has none to give again.
    const std::string csv = File("taxsheet.csv", "");
    ASSERT_EQ(Run("payrun", {"taxsheet", "--month", "2025-01", "--output", csv}).status, 0);
    const std::string text = ReadFile(csv);
    EXPECT_NE(text.find(",0.00,试用期满\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(",0.00,\r\n"), std::string::npos) << text;
    r = RunCalc({"payrun", "--ledger", other, "taxsheet", "--month", "2025-01", "--output", csv});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(csv).find("试用期满"), std::string::npos);
}

TEST_F(Payrun, ABadRemarkRefusesTheListNamingItsRow)
{
    ASSERT_EQ(
        Run("roster", {"company", "add", "--tax-id", kTaxId, "--name", "甲公司", "--city", "上海"}).status,
        0);
    const std::string before = ReadFile(Ledger());
    const std::string list =
        File("list.csv", "姓名,证件类型,证件号码,备注\n张三,居民身份证," + PersonId(1) + ",\u202E薪调\n");
    const Result r = Run("payrun", {"run", "--month", "2025-01", "--rules", Rules(), list});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("row 2, 备注: 含有控制字符"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(Ledger()), before);
}

} // namespace
