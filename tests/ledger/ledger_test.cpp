// The ledger file: months imported all or nothing, refused sheets, results recomputed when a
// month is replaced, a person's year, the report's writers, and the faults a file meets (a
// killed import, a second importer, a damaged or newer file).
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#endif

#include <atomic>
#include <chrono>

#include "ledger/Ledger.h"
#include "formats/Sheet.h"
#include "tests/ledger/ledger_fixtures.h"
#include "tests/support/test_env.h"

namespace {

using namespace ledger;
using namespace ledger_test;

// A month's sheet of n people, person i earning base + i yuan.
std::string StaffSheet(int people, int base)
{
    std::string csv = kSheetHeader;
    // Every person earns a different amount, 9001, 9002 and so on for a base of 9000, so a row
    // swapped with another or left over from a different sheet shows up in a comparison.
    for (int i = 1; i <= people; ++i)
        csv += StaffRow(i, std::to_string(base + i), "500", "");
    return csv;
}

// Writes the text to `sheet`, overwriting what was there, and imports that file. Tests can
// therefore reuse one file name for several months. Without `replace`, a month already in the
// ledger is refused.
ImportResult Import(Ledger& book, YearMonth month, const fs::path& sheet, const std::string& csv,
                    bool replace = false)
{
    WriteFile(sheet, csv);
    ImportOptions options;
    options.replace = replace;
    return book.ImportMonth(month, sheet, options);
}

// A ledger at `path` holding January's sheet of `people` (1.csv beside it).
void MakeLedger(const fs::path& path, int people)
{
    // The ledger closes when this helper returns, so callers can read, copy or reopen the file
    // afterwards. A failed ASSERT leaves only the helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    Ledger book = Ledger::Open(path);
    ASSERT_EQ(Import(book, {2024, 1}, path.parent_path() / "1.csv", StaffSheet(people, 9000)).status,
              ImportStatus::kImported);
}

// Everything a ledger holds, for comparing a ledger before and after something.
std::string Contents(const fs::path& path)
{
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(U8(path).c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::string out;
    for (const char* sql :
         {"SELECT * FROM people ORDER BY id", "SELECT month, rows FROM months ORDER BY month",
          "SELECT id, person, employee_number, flags, hex(amounts) FROM pay_rows ORDER BY id",
          "SELECT * FROM openings ORDER BY year, person"}) {
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const unsigned char* text = sqlite3_column_text(stmt, c);
                out.append(text != nullptr ? reinterpret_cast<const char*>(text) : "NULL").append("|");
            }
            out += "\n";
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return out;
}

// Lists this month's tax in cents, in the order of the report's people, so one comparison checks
// the amounts and the number of people.
std::vector<Cents> Taxes(const MonthReport& report)
{
    std::vector<Cents> taxes;
    for (const ReportRow& r : report.people)
        taxes.push_back(r.tax);
    return taxes;
}

TEST(Ledger, NewFileIsPrivateAndEmpty)
{
    ScratchDir dir;
    const fs::path path = dir / "deep/er/ledger.sqlite";
    const Ledger book = Ledger::Open(path);
#ifndef _WIN32 // Windows' user-only DACL is talvex_posix_tests'
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(path.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
#endif
    EXPECT_TRUE(book.Months().empty());
}

#ifdef _WIN32
TEST(Ledger, DefaultPathIsInLocalAppData)
{
    const testenv::Scoped local("LOCALAPPDATA", "C:\\Users\\会计\\AppData\\Local");
    EXPECT_EQ(Ledger::DefaultPath(), fs::path(L"C:\\Users\\会计\\AppData\\Local\\Talvex\\ledger.sqlite"));
}
#else
TEST(Ledger, DefaultPathFollowsXdgDataHome)
{
    {
        const testenv::Scoped data("XDG_DATA_HOME", "/data/here");
        EXPECT_EQ(Ledger::DefaultPath(), fs::path("/data/here/Talvex/ledger.sqlite"));
    }
    const testenv::Scoped noData("XDG_DATA_HOME", std::nullopt);
    const testenv::Scoped home("HOME", "/home/clerk");
    EXPECT_EQ(Ledger::DefaultPath(), fs::path(std::getenv("HOME")) / ".local/share/Talvex/ledger.sqlite");
}
#endif

TEST(Ledger, ReportFollowsTheSheetAndTheYear)
{
    ScratchDir dir;
    Ledger book = Ledger::Open(dir / "l.sqlite");
    // People in the sheet's order (not the order they joined); one leaves in March, one joins.
    ASSERT_EQ(Import(book, {2024, 1}, dir / "1.csv",
                     kSheetHeader + StaffRow(2, "20000", "1000", "2000") + StaffRow(1, "10000"))
                  .status,
              ImportStatus::kImported);
    // The child education column is cumulative in the sheet: person 2 has 2000 in January and 4000
    // here, meaning 4000 for the year so far and not 6000.
    ASSERT_EQ(Import(book, {2024, 2}, dir / "2.csv",
                     kSheetHeader + StaffRow(1, "10000") + StaffRow(2, "20000", "1000", "4000"))
                  .status,
              ImportStatus::kImported);
    // Person 2 is not in this sheet and so must drop out of March's report, although February
    // still holds a row for that person.
    ASSERT_EQ(
        Import(book, {2024, 3}, dir / "3.csv", kSheetHeader + StaffRow(3, "8000") + StaffRow(1, "10000"))
            .status,
        ImportStatus::kImported);
    EXPECT_EQ(book.Months(), (std::vector<YearMonth>{{2024, 1}, {2024, 2}, {2024, 3}}));

    // Person 1 now comes first although January listed person 2 first: a report follows the order
    // of its own month's sheet.
    const MonthReport feb = book.Report({2024, 2});
    ASSERT_EQ(feb.people.size(), 2u);
    EXPECT_EQ(feb.people[0].name, "员工1");
    const ReportRow& two = feb.people[1];
    EXPECT_EQ(two.idNumber, PersonId(2));
    EXPECT_EQ(two.employeeNumber, "2");
    EXPECT_EQ(two.cumulativeIncome, iit::Yuan(40000));
    EXPECT_EQ(two.cumulativeSpecial, iit::Yuan(2000));
    EXPECT_EQ(two.cumulativeAdditional, iit::Yuan(4000));
    // 40000 − 10000 − 2000 − 4000 = 24000, on which 3 % is 720. January withheld 12000 × 3 % =
    // 360, leaving 360 for February.
    EXPECT_EQ(two.cumulativeTaxable, iit::Yuan(24000));
    EXPECT_EQ(two.withheldBefore, iit::Yuan(360));
    EXPECT_EQ(two.tax, iit::Yuan(360));
    // Person 1 has 5000 taxable in each month and pays 150.
    EXPECT_EQ(feb.total.tax, iit::Yuan(150 + 360));
    EXPECT_EQ(feb.total.cumulativeIncome, iit::Yuan(20000 + 40000));

    const MonthReport mar = book.Report({2024, 3});
    ASSERT_EQ(mar.people.size(), 2u);
    EXPECT_EQ(mar.people[0].name, "员工3");
    // The allowance counts from a person's own first month: one month for person 3, three for
    // person 1.
    EXPECT_EQ(mar.people[0].cumulativeAllowance, iit::Yuan(5000));
    EXPECT_EQ(mar.people[1].cumulativeAllowance, iit::Yuan(15000));
    // Asking for a month that was never imported throws instead of returning an empty report.
    EXPECT_THROW(book.Report({2024, 4}), LedgerError);
}

// More people than the import writes in one go, in neither the order of their numbers nor the
// same order twice: each row must stay with its own person.
TEST(Ledger, ManyPeopleInAnyOrderKeepTheirOwnYears)
{
    ScratchDir dir;
    Ledger book = Ledger::Open(dir / "l.sqlite");
    const auto income = [](int n) { return 5000 + 7 * n; };
    std::string january = kSheetHeader;
    for (int k = 0; k < 150; ++k) {
        const int n = k * 37 % 150 + 1;
        january += StaffRow(n, std::to_string(income(n)));
    }
    ASSERT_EQ(Import(book, {2024, 1}, dir / "1.csv", january).status, ImportStatus::kImported);
    std::string february = kSheetHeader; // the 150 again and 50 new, backwards
    for (int n = 200; n >= 1; --n)
        february += StaffRow(n, std::to_string(income(n)));
    ASSERT_EQ(Import(book, {2024, 2}, dir / "2.csv", february).status, ImportStatus::kImported);

    const MonthReport report = book.Report({2024, 2});
    ASSERT_EQ(report.people.size(), 200u);
    for (std::size_t i = 0; i < report.people.size(); ++i) {
        const ReportRow& row = report.people[i];
        const int n = 200 - static_cast<int>(i);
        ASSERT_EQ(row.idNumber, PersonId(n));
        EXPECT_EQ(row.cumulativeIncome, iit::Yuan(income(n) * (n <= 150 ? 2 : 1))) << n;
    }
    const std::optional<iit::WithholdingYear> late = book.PersonYear(2024, PersonId(170));
    ASSERT_TRUE(late.has_value());
    EXPECT_EQ(late->months.size(), 1u);
}

TEST(Ledger, ReplacingAMonthChangesTheLaterMonths)
{
    ScratchDir dir;
    Ledger book = Ledger::Open(dir / "l.sqlite");
    for (int m = 1; m <= 3; ++m)
        ASSERT_EQ(Import(book, {2024, m}, dir / "m.csv", kSheetHeader + StaffRow(1, "10000")).status,
                  ImportStatus::kImported);
    // Amounts are in cents: 5000 taxable a month at 3 % is 150 yuan.
    EXPECT_EQ(Taxes(book.Report({2024, 3})), std::vector<Cents>{15000});

    // Importing January again is refused unless asked to replace it, and leaves it alone.
    const std::string before = Contents(dir / "l.sqlite");
    // The new sheet has a different income, so any write made before the refusal would show in the
    // dump compared next.
    EXPECT_EQ(Import(book, {2024, 1}, dir / "m.csv", kSheetHeader + StaffRow(1, "50000")).status,
              ImportStatus::kAlreadyThere);
    EXPECT_EQ(Contents(dir / "l.sqlite"), before);

    // January raised to 50,000: it withholds 1,980 at once; February's cumulative tax is 2,480,
    // so February withholds 500, and March starts from 2,480 withheld.
    ASSERT_EQ(Import(book, {2024, 1}, dir / "m.csv", kSheetHeader + StaffRow(1, "50000"), true).status,
              ImportStatus::kImported);
    // 50000 − 5000 = 45000, and 45000 × 10 % − 2520 = 1980.
    EXPECT_EQ(Taxes(book.Report({2024, 1})), std::vector<Cents>{198000});
    // Only January was imported again, yet March sees the new tax of both earlier months, so the
    // results after a replaced month have to be recomputed with it.
    EXPECT_EQ(book.Report({2024, 3}).people[0].withheldBefore, iit::Yuan(1980 + 500));
    // March's running total is 70000 − 15000 = 55000, which gives 2980; less the 2480 withheld
    // before, 500 remains.
    EXPECT_EQ(Taxes(book.Report({2024, 3})), std::vector<Cents>{50000});
    EXPECT_EQ(book.Report({2024, 3}).people[0].cumulativeIncome, iit::Yuan(70000));
    // ...and the month replaced does not appear twice.
    EXPECT_EQ(book.Report({2024, 1}).people.size(), 1u);
}

TEST(Ledger, RefusedSheetLeavesTheLedgerAsItWas)
{
    ScratchDir dir;
    Ledger book = Ledger::Open(dir / "l.sqlite");
    ASSERT_EQ(Import(book, {2024, 1}, dir / "1.csv", kSheetHeader + StaffRow(1, "10000")).status,
              ImportStatus::kImported);
    // Taken after January is in, so the comparisons below would catch a lost month as well as a
    // stray new row or person.
    const std::string before = Contents(dir / "l.sqlite");

    // A name that differs from the ledger's, the 60,000 rule for a year not from January (person
    // 2 joins in February; person 1 has January), and a bad cell: all listed, in row order.
    const std::string sheet = "姓名,证件类型,证件号码,本期收入,适用6万元减除\n" // 1
                              "别名," +
        std::string("居民身份证,") + PersonId(1) + ",10000,是\n" + // 2
        "员工2,居民身份证," + PersonId(2) + ",10000,是\n" + // 3
        "员工3,居民身份证," + PersonId(3) + ",x,\n"; // 4
    const ImportResult r = Import(book, {2024, 2}, dir / "2.csv", sheet);
    EXPECT_EQ(r.status, ImportStatus::kRefused);
    std::vector<std::string> got;
    // Row numbers count the heading as row 1, as a spreadsheet shows them, so the first person is
    // in row 2.
    for (const BadRow& b : r.badRows)
        got.push_back(std::to_string(b.row) + " " + b.column);
    // Row 2 is listed for its name only: person 1 already has January, so the 60,000 rule is
    // allowed there. One bad row does not stop the check, and none of the rows is stored.
    EXPECT_EQ(got, (std::vector<std::string>{"2 姓名", "3 适用6万元减除", "4 本期收入"}));
    EXPECT_EQ(Contents(dir / "l.sqlite"), before);

    // A file that is no sheet: refused as a whole.
    WriteFile(dir / "x.csv", "nothing,here\n");
    // Neither heading is known, so there is no row to blame: the refusal comes in the message,
    // which has to name a missing column.
    const ImportResult none = book.ImportMonth({2024, 2}, dir / "x.csv");
    EXPECT_EQ(none.status, ImportStatus::kRefused);
    EXPECT_NE(none.message.find("姓名"), std::string::npos);
    EXPECT_EQ(Contents(dir / "l.sqlite"), before);
}

TEST(Ledger, OpeningFiguresStartTheYearMidway)
{
    ScratchDir dir;
    Ledger book = Ledger::Open(dir / "l.sqlite");
    WriteFile(dir / "open.csv",
              "姓名,证件类型,证件号码,累计收入,累计减除费用,累计已预扣预缴税额\n员工1,居民身份证," +
                  PersonId(1) + ",60000,30000,900\n");
    // The figures cover January to June: 30000 is six months of allowance, and 900 is 3 % of the
    // remaining 30000. July is the first month the ledger will calculate itself.
    ASSERT_EQ(book.ImportOpening({2024, 7}, dir / "open.csv").status, ImportStatus::kImported);
    EXPECT_EQ(book.OpeningMonth(2024), (YearMonth{2024, 7}));
    // A month before the opening figures cannot come in after them.
    EXPECT_EQ(Import(book, {2024, 6}, dir / "6.csv", kSheetHeader + StaffRow(1, "10000")).status,
              ImportStatus::kRefused);
    // The 60,000 rule is open to someone whose opening figures deduct every month since January.
    const std::string sheet =
        "姓名,证件类型,证件号码,本期收入,适用6万元减除\n员工1,居民身份证," + PersonId(1) + ",10000,是\n";
    // The 30000 of allowance in the opening figures is what shows that the person was employed
    // since January. The rule then sets the deduction at 60,000 instead of adding July's 5000 to
    // 30000.
    ASSERT_EQ(Import(book, {2024, 7}, dir / "7.csv", sheet).status, ImportStatus::kImported);
    // Copied by value, because the report is a temporary that is gone at the end of this
    // statement; a reference to its row would dangle.
    const ReportRow r = book.Report({2024, 7}).people.at(0);
    EXPECT_EQ(r.cumulativeIncome, iit::Yuan(70000));
    EXPECT_EQ(r.cumulativeAllowance, iit::Yuan(60000));
    EXPECT_EQ(r.withheldBefore, iit::Yuan(900));
    EXPECT_EQ(r.tax, 0); // 300 due on 10,000, and 900 withheld already
    // Opening figures after a month of that year are refused.
    EXPECT_EQ(book.ImportOpening({2024, 9}, dir / "open.csv").status, ImportStatus::kRefused);
}

TEST(Ledger, PersonYearIsTheWithholdingPagesYear)
{
    ScratchDir dir;
    Ledger book = Ledger::Open(dir / "l.sqlite");
    const iit::MonthInput input{iit::Yuan(26000), iit::Yuan(2600), iit::Yuan(1500), 0};
    // The calculator takes 1500 as a monthly amount, but the sheet wants the running total, so May
    // carries 1500, June 3000 and December 12000.
    for (int m = 5; m <= 12; ++m)
        ASSERT_EQ(Import(book, {2024, m}, dir / "m.csv",
                         kSheetHeader + StaffRow(1, "26000", "2600", std::to_string(1500 * (m - 4))))
                      .status,
                  ImportStatus::kImported);
    // The same months are calculated directly, without a ledger, as the reference. Both start in
    // May, so the allowance has to count from there in both.
    const iit::WithholdingYear page = iit::ComputeWithholding(5, input);
    const std::optional<iit::WithholdingYear> ours = book.PersonYear(2024, PersonId(1));
    ASSERT_TRUE(ours);
    // Stops on a difference in length, since the loop indexes both lists by the same number.
    ASSERT_EQ(ours->months.size(), page.months.size());
    for (std::size_t i = 0; i < page.months.size(); ++i) {
        EXPECT_EQ(ours->months[i].month, page.months[i].month);
        EXPECT_EQ(ours->months[i].tax, page.months[i].tax);
        EXPECT_EQ(ours->months[i].cumulativeTaxable, page.months[i].cumulativeTaxable);
        EXPECT_EQ(ours->months[i].afterTax, page.months[i].afterTax);
    }
    EXPECT_EQ(ours->totalTax, page.totalTax);
    // A year without rows and a person the ledger does not know both give an empty result rather
    // than an error.
    EXPECT_FALSE(book.PersonYear(2023, PersonId(1)));
    EXPECT_FALSE(book.PersonYear(2024, PersonId(9)));
}

TEST(Ledger, ReportWriters)
{
    ScratchDir dir;
    Ledger book = Ledger::Open(dir / "l.sqlite");
    ASSERT_EQ(Import(book, {2024, 1}, dir / "1.csv",
                     kSheetHeader + StaffRow(1, "10000") + StaffRow(2, "\"8,000.5\""))
                  .status,
              ImportStatus::kImported);
    const MonthReport report = book.Report({2024, 1});
    const std::string json = ReportJson(report);
    EXPECT_TRUE(json.starts_with(
        "{\"month\": \"2024-01\", \"people\": [{\"id_type\": \"居民身份证\", \"id_number\": \"" +
        PersonId(1) + "\", \"name\": \"员工1\", \"income\": \"10000.00\", "))
        << json;
    EXPECT_NE(json.find("\"cumulative_taxable\": \"5000.00\", \"rate\": 3, \"quick_deduction\": \"0.00\""),
              std::string::npos);
    EXPECT_TRUE(json.ends_with("\"total_tax\": \"240.02\", \"bonus\": [], \"labour\": [], \"bonus_tax\": "
                               "\"0.00\", \"labour_tax\": \"0.00\", \"month_tax\": \"240.02\"}\n"))
        << json;

    const std::string csv = ReportCsv(report);
    EXPECT_TRUE(csv.starts_with("\xEF\xBB\xBF工号,姓名,证件类型,证件号码,本期收入,"));
    EXPECT_TRUE(csv.ends_with(
        ",合计,,,18000.50,18000.50,10000.00,0.00,0.00,0.00,8000.50,,,240.02,0.00,0.00,240.02\r\n"))
        << csv;

    // The workbook reads back to the same cells.
    WriteReport(report, ReportFormat::kXlsx, dir / "r.xlsx");
    const Sheet sheet = ReadSheet(dir / "r.xlsx");
    ASSERT_EQ(sheet.size(), 4u);
    EXPECT_EQ(sheet[2][1], "员工2");
    EXPECT_EQ(sheet[2][4], "8000.5");
    EXPECT_EQ(sheet[3][16], "240.02");
    EXPECT_THROW(WriteReport(report, ReportFormat::kCsv, dir / "no/such/folder/r.csv"), std::runtime_error);
}

TEST(LedgerFaults, CancelledImportChangesNothing)
{
    ScratchDir dir;
    Ledger book = Ledger::Open(dir / "l.sqlite");
    const std::string before = Contents(dir / "l.sqlite");
    // The options hold only a pointer to this flag, so it must outlive the import. It is atomic so
    // that another thread could set it while the import runs.
    std::atomic<bool> cancel = false;
    ImportOptions options;
    options.cancel = &cancel;
    // The flag is raised from inside the import once at least 2048 of the work is reported done,
    // so the cancellation arrives after work has begun and not before the first row.
    options.progress = [&](std::size_t done, std::size_t) {
        if (done >= 2048)
            cancel = true;
    };
    WriteFile(dir / "big.csv", StaffSheet(5000, 9000));
    EXPECT_EQ(book.ImportMonth({2024, 1}, dir / "big.csv", options).status, ImportStatus::kCancelled);
    EXPECT_EQ(Contents(dir / "l.sqlite"), before);
    EXPECT_TRUE(book.Months().empty());
}

TEST(LedgerFaults, KilledImportLeavesTheLedgerAsBefore)
{
#ifdef _WIN32
    GTEST_SKIP() << "kills a forked child half-way through its import; Windows has no fork";
#else
    ScratchDir dir;
    const fs::path path = dir / "l.sqlite";
    ASSERT_NO_FATAL_FAILURE(MakeLedger(path, 40000));
    const std::string before = Contents(path);
    // The child replaces January with another sheet and is killed half-way through writing it.
    WriteFile(dir / "2.csv", StaffSheet(40000, 20000));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        Ledger book = Ledger::Open(path);
        ImportOptions options;
        options.replace = true;
        options.progress = [&](std::size_t done, std::size_t total) {
            if (done >= total / 2) {
                [[maybe_unused]] const auto n = write(ready[1], "k", 1);
                pause();
            }
        };
        book.ImportMonth({2024, 1}, dir / "2.csv", options);
        _exit(0);
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Killed inside the transaction: its journal is left behind.
    EXPECT_TRUE(fs::exists(path.string() + "-journal"));

    // Opening it again rolls the half-done transaction back from its journal.
    const Ledger book = Ledger::Open(path);
    EXPECT_EQ(Contents(path), before);
    EXPECT_EQ(book.Report({2024, 1}).people.at(0).wage, iit::Yuan(9001));
#endif
}

TEST(LedgerFaults, SecondImporterWaitsThenFailsClearly)
{
    ScratchDir dir;
    const fs::path path = dir / "l.sqlite";
    Ledger book = Ledger::Open(path);
    // Another program holds the ledger's write lock, as an import in progress does.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(U8(path).c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    WriteFile(dir / "1.csv", StaffSheet(3, 9000));
    const auto start = std::chrono::steady_clock::now();
    try {
        book.ImportMonth({2024, 1}, dir / "1.csv");
        ADD_FAILURE() << "imported into a locked ledger";
    } catch (const LedgerError& e) {
        EXPECT_NE(std::string(e.what()).find("正被另一个程序使用"), std::string::npos) << e.what();
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Once the other is done, the import goes through.
    EXPECT_EQ(book.ImportMonth({2024, 1}, dir / "1.csv").status, ImportStatus::kImported);
}

// Damage met in the middle of an import: its people are written, then the page its rows go under
// is refused as it is read, and the whole import is undone.
TEST(LedgerFaults, DamagedPageMetByAnImportRollsItBackAndCheckNamesIt)
{
    ScratchDir dir;
    const fs::path path = dir / "l.sqlite";
    ASSERT_NO_FATAL_FAILURE(MakeLedger(path, 2000));
    EXPECT_TRUE(Ledger::Open(path).Check().empty());

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* root = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = 'pay_rows'", -1, &root,
                                 nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(root), SQLITE_ROW);
    const std::size_t page = static_cast<std::size_t>(sqlite3_column_int(root, 0));
    sqlite3_finalize(root);
    sqlite3_close(db);
    std::string bytes = ReadBytes(path);
    for (std::size_t i = (page - 1) * 4096; i < page * 4096; ++i)
        bytes[i] = static_cast<char>(i * 7);
    WriteFile(path, bytes);

    Ledger book = Ledger::Open(path); // the rows' pages are not read on opening
    try {
        // One person more than January: added before the rows are written.
        Import(book, {2024, 2}, dir / "2.csv", StaffSheet(2001, 9000));
        ADD_FAILURE() << "imported into a damaged ledger";
    } catch (const LedgerError& e) {
        EXPECT_NE(std::string(e.what()).find(path.string() + " 已损坏"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_FALSE(fs::exists(path.string() + "-journal"));
    EXPECT_FALSE(book.Check().empty());
}

TEST(LedgerFaults, DamagedForeignOrNewerFilesAreRefusedUnchanged)
{
    ScratchDir dir;
    const fs::path ledgerPath = dir / "good.sqlite";
    ASSERT_NO_FATAL_FAILURE(MakeLedger(ledgerPath, 2000));
    const std::string good = ReadBytes(ledgerPath);

    // Not a database at all.
    WriteFile(dir / "text.sqlite", std::string(4096, 'x'));
    // A ledger with a page in the middle overwritten.
    std::string damaged = good;
    for (std::size_t i = 4096 * 3; i < 4096 * 4 && i < damaged.size(); ++i)
        damaged[i] = static_cast<char>(i * 7);
    WriteFile(dir / "damaged.sqlite", damaged);
    // Another program's database.
    sqlite3* db = nullptr;
    sqlite3_open(U8(dir / "foreign.sqlite").c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE notes(text)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // A ledger from a newer Talvex.
    WriteFile(dir / "newer.sqlite", good);
    sqlite3_open(U8(dir / "newer.sqlite").c_str(), &db);
    sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    for (const auto& [name, says] : {std::pair{"text.sqlite", "不是 Talvex 账本"},
                                     {"damaged.sqlite", "已损坏"},
                                     {"foreign.sqlite", "不是 Talvex 账本"},
                                     {"newer.sqlite", "更新版本的 Talvex"}}) {
        const fs::path path = dir / name;
        const std::string bytes = ReadBytes(path);
        try {
            // Opening reads only the pages it needs: the damage is refused where the month is read.
            Ledger::Open(path).Report({2024, 1});
            ADD_FAILURE() << name << " was opened and read";
        } catch (const LedgerError& e) {
            EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("未作任何改动"), std::string::npos) << e.what();
        }
        EXPECT_EQ(ReadBytes(path), bytes) << name;
    }
}

} // namespace
