// A ledger file of schema version 4 (tests/ledger/data/v4), opened by this Talvex: copied aside,
// upgraded to one person's record per employer, and giving every report, person and run as it
// gave them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/cli/run_calc.h"
#include "tests/ledger/ledger_fixtures.h"
#include "tests/ledger/v4_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace v4_fixture;

TEST(LedgerVersion4, EveryFigureComesBackAfterTheUpgrade)
{
    ledger_test::ScratchDir dir;
    const fs::path ledger = dir / "ledger.sqlite";
    fs::copy_file(kDir / "ledger-v4.sqlite", ledger);
    fs::permissions(ledger, fs::perms::owner_read | fs::perms::owner_write);
    for (const Output& o : Outputs()) {
        const Result r = RunCalc(WithLedger(o.args, ledger.string()));
        EXPECT_EQ(r.status, 0) << o.file << ": " << r.err;
        EXPECT_EQ(r.out, ReadFile((kDir / o.file).string())) << o.file;
    }
    EXPECT_EQ(ReadFile(ledger.string() + ".v4.bak"), ReadFile((kDir / "ledger-v4.sqlite").string()));
    // Its run had no 备注: the tax sheet is as the program wrote it before it kept one.
    const fs::path taxsheet = dir / "taxsheet.csv";
    const Result written = RunCalc({"payrun", "--ledger", ledger.string(), "taxsheet", "--company", kA,
                                    "--month", "2025-01", "--output", taxsheet.string()});
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(ledger_test::ReadBytes(taxsheet), ledger_test::ReadBytes(kDir / "taxsheet-A-2025-01.csv"));

    // The record keeps every line, the upgrade's after them.
    const Result history = RunCalc({"roster", "--ledger", ledger.string(), "history"});
    const std::string before = ReadFile((kDir / "history.txt").string());
    ASSERT_EQ(history.out.substr(0, before.size()), before);
    EXPECT_NE(history.out.find("\tupgrade\t", before.size()), std::string::npos) << history.out;

    // Each employer's people are its own records: 甲 may pay person 3, 乙's, under the name its own
    // sheet gives, and 乙's figures stay as they were.
    ledger_test::WriteFile(dir / "a.csv",
                           "工号,姓名,证件类型,证件号码,本期收入\n3,叁号,居民身份证," +
                               ledger_test::PersonId(3) + ",8000\n");
    const Result imported = RunCalc({"roster", "--ledger", ledger.string(), "import", "--company", kA,
                                     "--month", "2024-03", (dir / "a.csv").string()});
    EXPECT_EQ(imported.status, 0) << imported.err;
    for (const Output& o : Outputs()) {
        if (o.file.starts_with("report-B")) {
            EXPECT_EQ(RunCalc(WithLedger(o.args, ledger.string())).out, ReadFile((kDir / o.file).string()));
        }
    }
}

} // namespace
