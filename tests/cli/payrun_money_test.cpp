// talvex-calc payrun accounts, vouchers and bank, run as a program: a month with people in three
// departments (one split 33/33/34 leaving a cent over) posted to vouchers that balance, the bank's
// salary file, and the refusals that leave the ledger's bytes as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/cli/run_calc.h"
#include "tests/ledger/ledger_fixtures.h"

namespace {

namespace fs = std::filesystem;
using ledger_test::PersonId;

// Drives the payrun commands against a new ledger for each test. The fixture writes the insurance
// rules, adds the company and sets the pay items; a test then posts a wage list with RunMonth and
// asks for vouchers, the bank file or the accounts. That order matters, since vouchers and bank
// files are drawn from a posted month. Lines, Cents and TotalOf turn tab-separated output into
// amounts that can be compared with the payrun report. The refusal tests compare the ledger's
// bytes before and after the call.
const std::string kTaxId = "91350100M000100Y43";

// Splits into lines and tab-separated cells. Empty cells are kept, so an index always means the
// same column, and the newline at the end of the text does not add an extra line.
std::vector<std::vector<std::string>> Lines(const std::string& text)
{
    std::vector<std::vector<std::string>> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        // Without a newline find gives npos, and min turns that into the end of the text, so an
        // unfinished last line is read too.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::vector<std::string>& fields = lines.emplace_back();
        std::size_t from = at;
        for (;;) {
            const std::size_t tab = text.find('\t', from);
            // A tab beyond the line's end belongs to a later line, so the rest of this line is its
            // last cell.
            if (tab == std::string::npos || tab > end) {
                fields.push_back(text.substr(from, end - from));
                break;
            }
            fields.push_back(text.substr(from, tab - from));
            from = tab + 1;
        }
        at = end + 1;
    }
    return lines;
}

// Drops the point, so sums are exact integers: 9300.00 becomes 930000. This holds for two decimals
// only, as 9300.0 would come out ten times too small. An empty cell makes stoll throw.
long long Cents(const std::string& money)
{
    std::string digits;
    for (const char c : money)
        if (c != '.')
            digits += c;
    return std::stoll(digits);
}

// The 合计 row's cell under `heading` of a tab-separated report.
std::string TotalOf(const std::string& report, const std::string& heading)
{
    // The report must have at least a heading line, because front() needs one. Callers therefore
    // pass the output of a month that has been posted.
    const auto lines = Lines(report);
    for (std::size_t c = 0; c < lines.front().size(); ++c)
        if (lines.front()[c] == heading)
            for (const auto& line : lines)
                if (line.size() > 1 && line[1] == "合计")
                    return line[c];
    // An unknown heading or a report without a total gives an empty string, which Cents does not
    // accept, so a mistyped heading cannot pass for 0.
    return "";
}

class PayrunMoney : public testing::Test {
protected:
    PayrunMoney()
    {
        // The floors make low pay easy to work out: pension is at least 7460 × 8 % = 596.80, and
        // housing fund at least 2690 × 5 % = 134.50, rounded to 135. A googletest ASSERT cannot be
        // used in a constructor, hence the EXPECTs here.
        File("rules.json", R"({"cities": {"上海": {
  "pension": [{"from": "2025-01", "floor": "7460", "ceiling": "37302", "employee": "8", "employer": "16",
               "rounding": "cent", "source": "t"}],
  "medical": "not-applicable", "unemployment": "not-applicable",
  "housing_fund": [{"from": "2025-01", "floor": "2690", "ceiling": "37302", "employee_min": "5",
                    "employee_max": "7", "rounding": "yuan", "source": "t"}]}}})");
        EXPECT_EQ(Run("roster", {"company", "add", "--tax-id", kTaxId, "--name", "甲公司", "--city", "上海"})
                      .status,
                  0);
        EXPECT_EQ(
            Run("payrun", {"items", "--set", File("items.csv", "项目,类型\n基本工资,应发\n房租,税后扣款\n")})
                .status,
            0);
    }
    // Returns the path, so a file can be written inside the argument list that uses it.
    std::string File(const std::string& name, const std::string& text) const
    {
        ledger_test::WriteFile(dir_ / name, text);
        return (dir_ / name).string();
    }
    // The command and the ledger go in front of the arguments, so each call in a test works on
    // that test's ledger.
    Result Run(const std::string& command, std::vector<std::string> args) const
    {
        args.insert(args.begin(), {command, "--ledger", Ledger()});
        return RunCalc(args);
    }
    // Always posts the same month. The rows must follow the heading below: four cells from Person,
    // then rent, department, account and bank.
    Result RunMonth(const std::string& rows) const
    {
        return Run("payrun",
                   {"run", "--month", "2025-01", "--rules", (dir_ / "rules.json").string(),
                    File("list.csv", "姓名,证件类型,证件号码,基本工资,房租,部门,银行账号,开户行\n" + rows)});
    }
    std::string Ledger() const { return (dir_ / "ledger.sqlite").string(); }
    const ledger_test::ScratchDir& Scratch() const { return dir_; }

private:
    ledger_test::ScratchDir dir_;
};

// rest is pasted in as it stands and has to bring the commas for the columns that stay empty.
std::string Person(int n, const std::string& pay, const std::string& rest)
{
    return "员工" + std::to_string(n) + ",居民身份证," + PersonId(n) + "," + pay + "," + rest + "\n";
}

// Also tries the ways such cells are typed: a half-width and a full-width semicolon in one split,
// and account numbers with spaces, with hyphens or plain.
const std::string kThreeDepartments =
    Person(1, "10000.01", "100,研发部:33;销售部:33；管理部:34,4111 1111 1111 1111,工行") +
    Person(2, "8000", ",销售部,4012-8888-8888-1881,建行") +
    Person(3, "6000", ",研发部,6217000010001234,农行");

TEST_F(PayrunMoney, VouchersBalanceAndTheCostsAddUpToTheRun)
{
    ASSERT_EQ(RunMonth(kThreeDepartments).status, 0);
    const std::string report = Run("payrun", {"report", "--month", "2025-01"}).out;
    Result r = Run("payrun", {"vouchers", "--month", "2025-01", "--first-number", "7"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.front(),
              (std::vector<std::string>{"日期", "凭证字", "凭证号", "摘要", "科目代码", "科目名称",
                                        "借方金额", "贷方金额", "部门"}));
    // The keys are voucher numbers as text, so 10 sorts before 7. With four vouchers counted from
    // 7, the first key must be 10.
    std::map<std::string, long long> debit, credit;
    std::map<std::string, std::string> wageCost; // department: 借方
    long long bank = 0, wageTotal = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto& l = lines[i];
        ASSERT_EQ(l.size(), 9u) << r.out;
        EXPECT_EQ(l[0], "2025-01-31");
        debit[l[2]] += Cents(l[6]);
        credit[l[2]] += Cents(l[7]);
        EXPECT_FALSE(Cents(l[6]) == 0 && Cents(l[7]) == 0) << "a line of 0: " << r.out;
        // Collects the debit side of the wage accrual by department. The total is added up
        // separately, so a second line for the same department would show as a difference.
        if (l[3] == "计提2025年1月工资" && Cents(l[6]) > 0) {
            wageCost[l[8]] = l[6];
            wageTotal += Cents(l[6]);
        }
        if (l[5] == "银行存款")
            bank += Cents(l[7]);
    }
    EXPECT_EQ(debit.size(), 4u) << r.out;
    EXPECT_EQ(debit.begin()->first, "10");
    // A voucher with no credit line gets 0 from credit[number] and fails here.
    for (const auto& [number, sum] : debit)
        EXPECT_EQ(sum, credit[number]) << "voucher " << number << ":\n" << r.out;
    // 员工1's 10000.01 is 3300.0033, 3300.0033 and 3400.0034: the cent over goes to 管理部.
    EXPECT_EQ(wageCost,
              (std::map<std::string, std::string>{
                  {"研发部", "9300.00"}, {"销售部", "11300.00"}, {"管理部", "3400.01"}}));
    // 9300.00 + 11300.00 + 3400.01 = 24000.01, the same as the three people's pay, so the split
    // neither loses nor invents a cent.
    EXPECT_EQ(wageTotal, Cents(TotalOf(report, "应发合计")));
    EXPECT_EQ(bank, Cents(TotalOf(report, "实发工资")));

    r = Run("payrun", {"vouchers", "--month", "2025-01", "--format", "json", "--date", "2025-02-05"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(
        r.out.find(
            R"({"month": "2025-01", "company": "甲公司", "vouchers": [{"number": 1, "date": "2025-02-05")"),
        std::string::npos)
        << r.out;

    // The sheet goes to a file of its own, never over the ledger.
    const std::string sheet = (Scratch() / "v.xlsx").string();
    EXPECT_EQ(Run("payrun", {"vouchers", "--month", "2025-01", "--format", "xlsx", "--output", sheet}).status,
              0);
    EXPECT_TRUE(fs::exists(sheet));
#ifndef _WIN32 // Windows has no POSIX modes: its files are the user's by their folder's rights
    // The sheet holds wage data, so no one but its owner may read it.
    EXPECT_EQ(fs::status(sheet).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
#endif
    const std::string before = ledger_test::ReadBytes(Ledger());
    // Status 2 shows that the path was refused as a usage error, and the bytes show that the
    // ledger was not opened for writing first.
    EXPECT_EQ(Run("payrun", {"vouchers", "--month", "2025-01", "--output", Ledger()}).status, 2);
    EXPECT_EQ(ledger_test::ReadBytes(Ledger()), before);
}

TEST_F(PayrunMoney, UsageErrors)
{
    // With a month posted, none of the cases below can fail merely for want of a run.
    ASSERT_EQ(RunMonth(kThreeDepartments).status, 0);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"vouchers", "--month", "2025-01", "--date", "2025-02-30"},
          {"vouchers", "--month", "2025-01", "--first-number", "0"},
          {"vouchers", "--month", "2025-01", "--format", "xlsx"},
          {"vouchers", "--month", "2025-01", "--allow-non-card"},
          {"bank", "--month", "2025-01", "--date", "2025-01-31"},
          {"bank"},
          {"accounts", "--chart", "big"}})
        EXPECT_EQ(Run("payrun", args).status, 2) << args[0] << " " << args.back();
}

TEST_F(PayrunMoney, TheBankFileHasEveryonePaidAndRefusesBadAccounts)
{
    ASSERT_EQ(RunMonth(kThreeDepartments).status, 0);
    const std::string report = Run("payrun", {"report", "--month", "2025-01"}).out;
    Result r = Run("payrun", {"bank", "--month", "2025-01", "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The account was typed with spaces in the wage list and comes out as bare digits.
    EXPECT_NE(r.out.find(R"({"month": "2025-01", "count": 3, "total": ")" + TotalOf(report, "实发工资") +
                         R"(", "rows": [{"account": "4111111111111111", "name": "员工1", )"),
              std::string::npos)
        << r.out;

    // No account, a transposed digit: refused naming each, nothing written, the ledger as it was.
    ASSERT_EQ(Run("payrun",
                  {"run", "--month", "2025-02", "--rules", (Scratch() / "rules.json").string(),
                   File("feb.csv",
                        "姓名,证件类型,证件号码,基本工资,银行账号\n" + Person(1, "9000", "4111111111111121") +
                            Person(2, "9000", ""))})
                  .status,
              0);
    const std::string before = ledger_test::ReadBytes(Ledger());
    const std::string out = (Scratch() / "bank.csv").string();
    r = Run("payrun", {"bank", "--month", "2025-02", "--output", out});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("员工1"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("员工2"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(ledger_test::ReadBytes(Ledger()), before);
    // Not a card: taken as it is once said, but an account is still needed.
    r = Run("payrun", {"bank", "--month", "2025-02", "--allow-non-card"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.find("员工1"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("员工2"), std::string::npos) << r.err;
}

TEST_F(PayrunMoney, APersonWithNothingToPayIsNamedOnStandardErrorAndLeftOut)
{
    // 员工1's 1000 less 596.80 pension (on the floor) and 135 housing fund leaves 268.20, all of it
    // taken by 房租: nothing to pay, so no account is needed either.
    ASSERT_EQ(RunMonth(Person(1, "1000", "268.20,,,") + Person(2, "9000", ",,4111111111111111,")).status, 0);
    const std::string report = Run("payrun", {"report", "--month", "2025-01"}).out;
    // Leaving someone out is not a failure: the status is 0, the count and the total cover 员工2
    // alone, and the note about 员工1 goes to standard error so that it stays out of the JSON.
    const Result r = Run("payrun", {"bank", "--month", "2025-01", "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(
        r.out.find(R"({"month": "2025-01", "count": 1, "total": ")" + TotalOf(report, "实发工资") + "\""),
        std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("员工1"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("实发工资为 0，不在代发文件中：员工1：实发工资 0.00"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("员工2"), std::string::npos) << r.err;
}

TEST_F(PayrunMoney, TheWageListsNewColumnsAreChecked)
{
    const std::string before = ledger_test::ReadBytes(Ledger());
    // The shares add up to 90 and not 100, and the second wage has three decimals. Rows are
    // counted with the heading as row 1, and both faults are reported in one go.
    Result r = RunMonth(Person(1, "9000", ",研发部:50;销售部:40,,") + Person(2, "9000.001", ",,,"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("row 2, 部门: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("row 3, 基本工资: "), std::string::npos) << r.err;
    EXPECT_EQ(ledger_test::ReadBytes(Ledger()), before);
    // A pay item cannot take the new columns' names.
    r = Run("payrun", {"items", "--set", File("bad.csv", "项目,类型\n部门,应发\n")});
    EXPECT_EQ(r.status, 1);
}

TEST_F(PayrunMoney, AnEmployersOwnAccounts)
{
    // Before any accounts are set, the command shows a built-in chart and says on standard error
    // which one it is.
    Result r = Run("payrun", {"accounts"});
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("small"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("银行存款\t\t1002\t银行存款\n"), std::string::npos) << r.out;
    EXPECT_EQ(Run("payrun", {"accounts", "--chart", "enterprise"}).status, 0);
    EXPECT_NE(Run("payrun", {"accounts"}).out.find("\t6602"), std::string::npos);

    // A bad row refused naming its cell, the accounts as they were.
    r = Run("payrun",
            {"accounts", "--set", File("bad.csv", "用途,部门,科目代码,科目名称\n工资费,,5602,管理费用\n")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("工资费"), std::string::npos) << r.err;
    EXPECT_NE(Run("payrun", {"accounts"}).out.find("\t6602"), std::string::npos);

    // Without a 银行存款 account the vouchers are refused saying so, the ledger as it was.
    const std::string own =
        "用途,部门,科目代码,科目名称\n工资费用,,5602,管理费用\n社保费用,,5602,管理费用\n"
        "公积金费用,,5602,管理费用\n应付工资,,2211,应付职工薪酬\n应付社保,,2211,应付职工薪酬\n"
        "应付公积金,,2211,应付职工薪酬\n代扣社保,,2241,其他应付款\n代扣公积金,,2241,其他应付款\n"
        "代扣个税,,2221,应交税费\n税后扣款,,2241,其他应付款\n";
    // A list without 银行存款 is accepted here. It replaces the earlier accounts as a whole, which the
    // exact output below confirms, and the gap comes up later, when the vouchers need that
    // account.
    ASSERT_EQ(Run("payrun", {"accounts", "--set", File("own.csv", own)}).status, 0);
    EXPECT_EQ(Run("payrun", {"accounts"}).out,
              "用途\t部门\t科目代码\t科目名称\n工资费用\t\t5602\t管理费用\n"
              "社保费用\t\t5602\t管理费用\n公积金费用\t\t5602\t管理费用\n"
              "应付工资\t\t2211\t应付职工薪酬\n应付社保\t\t2211\t应付职工薪酬\n"
              "应付公积金\t\t2211\t应付职工薪酬\n代扣社保\t\t2241\t其他应付款\n"
              "代扣公积金\t\t2241\t其他应付款\n代扣个税\t\t2221\t应交税费\n"
              "税后扣款\t\t2241\t其他应付款\n");
    ASSERT_EQ(RunMonth(kThreeDepartments).status, 0);
    // Taken after the run, which does change the ledger, so that the comparison covers the refused
    // vouchers alone.
    const std::string before = ledger_test::ReadBytes(Ledger());
    r = Run("payrun", {"vouchers", "--month", "2025-01"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("银行存款"), std::string::npos) << r.err;
    EXPECT_EQ(ledger_test::ReadBytes(Ledger()), before);
}

} // namespace
