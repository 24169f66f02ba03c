// talvex-calc roster with a month's one-off incomes: import --kind severance, early-retirement and
// equity, the report's JSON and sections, a refused sheet on standard error, roster person, and a
// version-4 ledger that takes them after its upgrade with every figure as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/run_calc.h"
#include "tests/ledger/ledger_fixtures.h"
#include "tests/ledger/v4_fixture.h"

namespace {

namespace fs = std::filesystem;
using ledger_test::PersonId;

// Nine columns. Row fills the first four and leaves the rest to its caller, so a data line may be
// shorter than this header.
const std::string kHeader = "工号,姓名*,证件类型*,证件号码*,收入*,免税收入,分摊年度数,减免税额,备注\n";

// n goes into the staff number, the name and the identity number, so the same n in two sheets is
// the same person to the ledger. The amounts are pasted in raw and carry their own commas from 收入
// on: "180000,,2" is an income of 180000, no exempt income and 2 years.
std::string Row(int n, const std::string& amounts)
{
    return std::to_string(n) + ",员工" + std::to_string(n) + ",居民身份证," + PersonId(n) + "," + amounts +
        "\n";
}

// Each test gets its own scratch folder, and the ledger and the sheets both live in it. Sheet
// writes a CSV there and returns its path for the command line, and Run points the program at the
// ledger beside it. State therefore passes from one Run to the next through the ledger file alone.
class RosterLump : public testing::Test {
protected:
    std::string Sheet(const std::string& name, const std::string& csv) const
    {
        ledger_test::WriteFile(dir_ / name, csv);
        return (dir_ / name).string();
    }
    Result Run(std::vector<std::string> args) const
    {
        args.insert(args.begin(), {"roster", "--ledger", Ledger().string()});
        return RunCalc(args);
    }
    fs::path Ledger() const { return dir_ / "ledger.sqlite"; }

private:
    ledger_test::ScratchDir dir_;
};

TEST_F(RosterLump, ImportsEachKindAndReportsItsTaxByItsRule)
{
    // The January grant goes in first because equity is taxed on the year's running total: March's
    // figure below depends on these 50000 already being in the ledger.
    Result r =
        Run({"import", "--kind", "equity", "--month", "2025-01", Sheet("e1.csv", kHeader + Row(4, "50000"))});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(Run({"import", "--kind", "severance", "--month", "2025-03",
                   Sheet("s.csv", kHeader + Row(2, "500000,300000"))})
                  .status,
              0);
    ASSERT_EQ(Run({"import", "--kind", "early-retirement", "--month", "2025-03",
                   Sheet("r.csv", kHeader + Row(3, "180000,,2"))})
                  .status,
              0);
    ASSERT_EQ(
        Run({"import", "--kind", "equity", "--month", "2025-03", Sheet("e3.csv", kHeader + Row(4, "100000"))})
            .status,
        0);
    r = Run({"report", "--month", "2025-03", "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lump = [](int n, const char* kind, const char* income, const char* exempt, const char* tax) {
        return "{\"id_number\": \"" + PersonId(n) + "\", \"name\": \"员工" + std::to_string(n) +
            "\", \"kind\": \"" + kind + "\", \"income\": \"" + income + "\", \"exempt\": \"" + exempt +
            "\", \"tax\": \"" + tax + "\"}";
    };
    // Severance: 500000 less 300000 exempt is 200000, and 20% less 16920 gives 23080. Early
    // retirement: 180000 over 2 years is 90000, less 60000 is 30000, at 3% is 900, times 2 years
    // is 1800. Equity: the year's 150000 at 20% less 16920 is 13080, less January's 2480 leaves
    // 10600. The three add up to 35480, which is also the month's tax, since no wages, bonus or
    // labour were imported.
    EXPECT_TRUE(r.out.ends_with("\"bonus_tax\": \"0.00\", \"labour_tax\": \"0.00\", \"lumps\": [" +
                                lump(2, "severance", "500000.00", "300000.00", "23080.00") + ", " +
                                lump(3, "early-retirement", "180000.00", "0.00", "1800.00") + ", " +
                                lump(4, "equity", "100000.00", "0.00", "10600.00") +
                                "], \"lump_tax\": \"35480.00\", \"month_tax\": \"35480.00\"}\n"))
        << r.out;
    // The text report gives each kind a section of its own after a blank line. This heading must
    // carry 分摊年度数, the column that early retirement needs.
    r = Run({"report", "--month", "2025-03"});
    EXPECT_NE(r.out.find("\n\n提前退休一次性补贴\n工号\t姓名\t证件类型\t证件号码\t收入\t分摊年度数\t"),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(r.out.ends_with("\n\n本月扣缴税额合计\t35480.00\n")) << r.out;

    // The year's grants, each with its tax.
    r = Run({"person", "--id", PersonId(4), "--year", "2025", "--format", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Income is the month's own grant while taxable is the year's total so far: 50000 in January,
    // then 150000 in March. January's tax is 50000 at 10% less 2520, or 2480.
    EXPECT_NE(
        r.out.find("\"lumps\": [{\"month\": \"2025-01\", \"kind\": \"equity\", \"income\": \"50000.00\", "
                   "\"exempt\": \"0.00\", \"taxable\": \"50000.00\", \"tax\": \"2480.00\"}, {\"month\": "
                   "\"2025-03\", \"kind\": \"equity\", \"income\": \"100000.00\", \"exempt\": \"0.00\", "
                   "\"taxable\": \"150000.00\", \"tax\": \"10600.00\"}]"),
        std::string::npos)
        << r.out;
    r = Run({"person", "--id", PersonId(4), "--year", "2025"});
    EXPECT_NE(r.out.find("单独计税的一次性收入\n月份\t所得项目\t"), std::string::npos) << r.out;
    r = Run({"history", "--format", "json"});
    // History names the action after the kind, so a lump import can be told from a plain wage
    // import.
    for (const char* action : {"\"import-severance\"", "\"import-early-retirement\"", "\"import-equity\""})
        EXPECT_NE(r.out.find(action), std::string::npos) << action << r.out;
}

TEST_F(RosterLump, ARefusedSheetListsItsRowsAndLeavesTheLedgerAsItWas)
{
    ASSERT_EQ(
        Run({"import", "--kind", "severance", "--month", "2025-01", Sheet("s.csv", kHeader + Row(1, "100"))})
            .status,
        0);
    // Taken after the first import, which creates the file. Comparing raw bytes also catches a
    // write that no report would show.
    const std::string before = ledger_test::ReadBytes(Ledger());
    // The header is row 1, so these people are rows 2 and 3. The first has 0 years, below the
    // least allowed. The second gives an exemption, which this kind does not take, and leaves the
    // years out. One run must report all three problems, row by row and in column order.
    Result r = Run({"import", "--kind", "early-retirement", "--month", "2025-02",
                    Sheet("r.csv", kHeader + Row(1, "1000,,0") + Row(2, "1000,5"))});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "row 2, 分摊年度数: 不是 1 到 50 之间的整数：0\n"
              "row 3, 免税收入: 只适用于解除劳动关系一次性补偿收入\n"
              "row 3, 分摊年度数: 必填，但为空\n");
    // This sheet is well formed. It is refused because the month already has a severance sheet and
    // --replace was not given.
    r = Run(
        {"import", "--kind", "severance", "--month", "2025-01", Sheet("s2.csv", kHeader + Row(1, "200"))});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("已有 2025-01 月的解除劳动关系一次性补偿收入表"), std::string::npos) << r.err;
    EXPECT_EQ(ledger_test::ReadBytes(Ledger()), before);
    // An unknown kind is a usage error, status 2, unlike the status 1 of a sheet that was read and
    // refused.
    r = Run({"import", "--kind", "pension", "--month", "2025-01", Sheet("p.csv", kHeader + Row(1, "1"))});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty());
}

TEST(RosterLumpVersion4, AnUpgradedLedgerTakesThemAndKeepsEveryFigure)
{
    using namespace v4_fixture;
    ledger_test::ScratchDir dir;
    const fs::path ledger = dir / "ledger.sqlite";
    // The test works on a copy because the import writes to the ledger, and the stored fixture
    // must stay at version 4 for the next run.
    fs::copy_file(kDir / "ledger-v4.sqlite", ledger);
    // copy_file carries the permissions along, so a fixture checked out read-only would give a
    // ledger that the import cannot write.
    fs::permissions(ledger, fs::perms::owner_read | fs::perms::owner_write);
    ledger_test::WriteFile(dir / "s.csv", kHeader + Row(7, "400000,300000"));
    // 400000 less 300000 exempt leaves 100000, and 10% less 2520 is the 7480 looked for below.
    const Result imported = RunCalc({"roster", "--ledger", ledger.string(), "import", "--company", kB,
                                     "--kind", "severance", "--month", "2024-02", (dir / "s.csv").string()});
    ASSERT_EQ(imported.status, 0) << imported.err;
    // Every output as the version-4 ledger gave it, but 乙's February, which now has the severance
    // after its labour.
    for (const Output& o : Outputs()) {
        const Result r = RunCalc(WithLedger(o.args, ledger.string()));
        EXPECT_EQ(r.status, 0) << o.file << ": " << r.err;
        const std::string want = ReadFile((kDir / o.file).string());
        // The severance section comes just before the month's total and changes that total, so the
        // old and new output can agree only up to there. The text before the last "month_tax" must
        // match exactly, and the new section is then looked for on its own.
        if (o.file == "report-B-2024-02.json") {
            const std::string tail = "\"month_tax\": ";
            // Without this check a missing tail would give npos, and substr would quietly take the
            // whole text.
            ASSERT_NE(want.rfind(tail), std::string::npos);
            EXPECT_EQ(r.out.substr(0, want.rfind(tail)), want.substr(0, want.rfind(tail))) << r.out;
            EXPECT_NE(
                r.out.find("\"kind\": \"severance\", \"income\": \"400000.00\", \"exempt\": \"300000.00\", "
                           "\"tax\": \"7480.00\"}], \"lump_tax\": \"7480.00\""),
                std::string::npos)
                << r.out;
        } else if (o.file == "report-B-2024-02.csv") {
            // CSV lines end in CRLF, so the cut falls before the line break that leads into the
            // total.
            const std::string tail = "\r\n本月扣缴税额合计";
            ASSERT_NE(want.rfind(tail), std::string::npos);
            EXPECT_EQ(r.out.substr(0, want.rfind(tail)), want.substr(0, want.rfind(tail)));
            EXPECT_NE(r.out.find("\r\n\r\n解除劳动关系一次性补偿收入\r\n"), std::string::npos) << r.out;
        } else {
            // All the other stored outputs must match in full: the upgrade and the added severance
            // may not move a single figure in them.
            EXPECT_EQ(r.out, want) << o.file;
        }
    }
}

} // namespace
