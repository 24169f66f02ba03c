// The use cases both front ends call for a month: its tax sheet, payslips and joiners' sheet
// written only where an output may go, its reconciliation with the client's export, and the
// staff list check.
#include <gtest/gtest.h>

#include <functional>

#include "ledger/Ledger.h"
#include "ledger/MonthSlips.h"
#include "ledger/OwnFile.h"
#include "ledger/ReconcileMonth.h"
#include "ledger/StaffCheck.h"
#include "ledger/TaxSheetOut.h"
#include "tests/ledger/ledger_fixtures.h"

namespace {

using namespace ledger;
using namespace ledger_test;

// Imports one person's January row into a new ledger under `dir`. Each test declares its
// ScratchDir before the ledger, so the ledger is destroyed first and the folder it lives in last.
// The import is checked with EXPECT_EQ because gtest's ASSERT macros cannot be used in a function
// that returns a value.
Ledger WithJanuary(const ScratchDir& dir)
{
    Ledger book = Ledger::Open(dir / "ledger.sqlite");
    WriteFile(dir / "jan.csv", kSheetHeader + StaffRow(1, "8000", "640"));
    EXPECT_EQ(book.ImportMonth({2024, 1}, dir / "jan.csv").status, ImportStatus::kImported);
    return book;
}

TEST(MonthOutputs, EachWriterRefusesTheLedgerItselfBeforeWritingAnything)
{
    ScratchDir dir;
    const Ledger book = WithJanuary(dir);
    // Taken after the import, so the comparison at the end covers the January data as well as the
    // file's existence.
    const std::string before = ReadBytes(dir / "ledger.sqlite");
    const fs::path own = dir / "ledger.sqlite";
    // Each writer is paired with the word its refusal must use for the output. All get the
    // ledger's real path but the label "F", so the expected text shows that the message names the
    // label and not the path.
    const std::vector<std::pair<std::string, std::function<void()>>> writers = {
        {"申报表",
         [&] {
             WriteMonthTaxSheet(book, {2024, 1}, own, "F");
         }},
        {"工资条",
         [&] {
             SaveMonthSlips(book, {2024, 1}, own, "F");
         }},
        {"工资条", [&] { SaveSlips(book, {}, own, "F"); }},
        {"人员信息采集表",
         [&] {
             SaveJoinersSheet(book, {2024, 1}, {}, own, "F");
         }},
    };
    for (const auto& [what, write] : writers) {
        // ADD_FAILURE records the miss without leaving the loop, so one writer that fails to
        // refuse does not hide the ones after it.
        try {
            write();
            ADD_FAILURE() << what;
        } catch (const OwnFileError& e) {
            EXPECT_EQ(std::string(e.what()), "F 是账本本身或它的日志文件，" + what + "不能写在那里");
        }
    }
    EXPECT_EQ(ReadBytes(dir / "ledger.sqlite"), before);
}

TEST(MonthOutputs, TheTaxSheetIsWrittenAsXlsxOrCsvOnly)
{
    // Case does not matter and only the last extension counts: a.CSV is taken, a.csv.txt is not. A
    // trailing slash leaves a path with no file name, so a.xlsx/ is refused too.
    for (const auto& [name, taken] : std::vector<std::pair<std::string, bool>>{{"a.xlsx", true},
                                                                               {"a.CSV", true},
                                                                               {"a.Xlsx", true},
                                                                               {"a.xls", false},
                                                                               {"a", false},
                                                                               {"a.csv.txt", false},
                                                                               {"a.xlsx/", false}})
        EXPECT_EQ(IsTaxSheetFile(name), taken) << name;
    ScratchDir dir;
    const Ledger book = WithJanuary(dir);
    EXPECT_EQ(WriteMonthTaxSheet(book, {2024, 1}, dir / "out.csv", "out.csv"), 0u);
    EXPECT_NE(ReadBytes(dir / "out.csv").find(PersonId(1)), std::string::npos);
    EXPECT_THROW(WriteMonthTaxSheet(book, {2024, 2}, dir / "feb.csv", "feb.csv"), LedgerError);
}

TEST(MonthOutputs, ReconcilingListsTheExportsBadRowsOrComparesWithTheLedger)
{
    ScratchDir dir;
    const Ledger book = WithJanuary(dir);
    // A month the ledger does not hold is refused before the file is read (there is none).
    EXPECT_THROW(ReconcileMonth(book, {2024, 2}, dir / "none.csv"), LedgerError);
    // "abc" is no amount, so the row is listed as bad and no comparison is made, even though
    // person 1 is in the ledger.
    WriteFile(dir / "bad.csv", "证件号码,本期收入\n" + PersonId(1) + ",abc\n");
    const MonthReconciliation bad = ReconcileMonth(book, {2024, 1}, dir / "bad.csv");
    ASSERT_EQ(bad.bad.size(), 1u);
    EXPECT_TRUE(bad.result.people.empty());
    // Person 1's 8000 equals the January import; person 2 was never imported. Both are listed, but
    // only person 2 counts in ToLook().
    WriteFile(dir / "good.csv", "证件号码,本期收入\n" + PersonId(1) + ",8000\n" + PersonId(2) + ",10\n");
    const MonthReconciliation good = ReconcileMonth(book, {2024, 1}, dir / "good.csv");
    EXPECT_TRUE(good.bad.empty());
    EXPECT_EQ(good.result.people.size(), 2u);
    EXPECT_EQ(good.ToLook(), 1u); // the one the ledger does not hold
}

TEST(MonthOutputs, TheStaffCheckNeedsTheMonthAndSaysWhenTheMonthBeforeIsMissing)
{
    ScratchDir dir;
    const Ledger book = WithJanuary(dir);
    WriteFile(dir / "list.csv",
              "*姓名,工号,*证件号码,任职受雇从业日期,离职日期\n员工1,1," + PersonId(1) + ",2020-01-01,\n");
    try {
        CheckStaff(book, {2024, 2}, dir / "list.csv");
        ADD_FAILURE();
    } catch (const LedgerError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "账本 " + (dir / "ledger.sqlite").string() + " 没有 2024-02 月的数据");
    }
    // January's month before falls in the previous year, 2023-12. The ledger does not hold it,
    // which is reported through monthBeforeHeld and not thrown, and person 1 is not taken for a
    // joiner.
    const StaffCheck check = CheckStaff(book, {2024, 1}, dir / "list.csv");
    EXPECT_TRUE(check.bad.empty());
    EXPECT_FALSE(check.monthBeforeHeld);
    EXPECT_EQ(check.monthBefore, (YearMonth{2023, 12}));
    EXPECT_TRUE(check.changes.joiners.empty());
    // 不知道 is not a date, so the one row is reported in `bad` instead of the call throwing.
    WriteFile(dir / "bad.csv", "*姓名,*证件号码,任职受雇从业日期\n员工1," + PersonId(1) + ",不知道\n");
    EXPECT_EQ(CheckStaff(book, {2024, 1}, dir / "bad.csv").bad.size(), 1u);
}

} // namespace
