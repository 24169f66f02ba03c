// The ledger's record of what was done: one line for every import, replace, opening import and
// upgrade, with the right fields; nothing for a sheet that was not taken; lines that stay.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <regex>

#include "ledger/Ledger.h"
#include "tests/ledger/ledger_fixtures.h"

namespace {

using namespace ledger;
using namespace ledger_test;

// Imports small sheets into ledgers in a scratch folder, then reads History() back and compares
// its lines with the calls that were made. The calls that took a sheet are mixed with refused,
// repeated and cancelled ones, so both the fields of a line and the absence of a line are checked.
// Which lines come back depends on the employer chosen on that Ledger object, so several tests
// open the file a second time to read it with none chosen. The last test goes around the Ledger
// class and tries to alter the table through SQLite itself.
constexpr const char* kCodeA = "91350100M000100Y43";
constexpr const char* kCodeB = "91110108MA01000010";

// Two people's month; its SHA-256 as sha256sum gives it.
const std::string kSheet = kSheetHeader + StaffRow(1, "10000") + StaffRow(2, "8000");
// The hash covers the sheet's exact bytes, so a change to kSheetHeader, StaffRow or either income
// above needs a new value here.
constexpr const char* kSheetSha256 = "034799466fa52bc821c98181ffa341e8573f8baf249894b315b83b4db57fe6b3";

// One person under the heading, which is why the line for an opening import is expected to show 1
// row.
const std::string kOpening =
    "姓名,证件类型,证件号码,累计收入,累计减除费用,累计已预扣预缴税额\n员工1,居民身份证," + PersonId(1) +
    ",60000,30000,900\n";

// The time is checked for its form only, such as 2024-01-31T08:00:00Z, since its value changes
// with each run. The name is looked up from the effective user id, so the test does not depend on
// environment variables such as USER.
void ExpectWhenAndWho(const HistoryEntry& e)
{
    EXPECT_TRUE(std::regex_match(e.when, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)"))) << e.when;
    passwd entry{};
    passwd* user = nullptr;
    char buffer[1024];
    ASSERT_EQ(getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &user), 0);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(e.who, user->pw_name);
}

TEST(LedgerHistory, EveryImportReplaceAndOpeningIsRecorded)
{
    ScratchDir dir;
    Ledger book = Ledger::Open(dir / "office.sqlite");
    book.AddCompany({kCodeA, "甲公司", ""});
    WriteFile(dir / "2024-01.csv", kSheet);
    WriteFile(dir / "2024-01b.csv", kSheetHeader + StaffRow(1, "12000"));
    WriteFile(dir / "open.csv", kOpening);
    ASSERT_EQ(book.ImportMonth({2024, 1}, dir / "2024-01.csv").status, ImportStatus::kImported);
    // Not taken: already there, bad rows, no file, an endless one. None is recorded.
    EXPECT_EQ(book.ImportMonth({2024, 1}, dir / "2024-01b.csv").status, ImportStatus::kAlreadyThere);
    // The refused attempts aim at February, which must still be empty when the last import below
    // asks to replace it.
    WriteFile(dir / "bad.csv", kSheetHeader + StaffRow(3, "abc"));
    EXPECT_EQ(book.ImportMonth({2024, 2}, dir / "bad.csv").status, ImportStatus::kRefused);
    EXPECT_EQ(book.ImportMonth({2024, 2}, dir / "missing.csv").status, ImportStatus::kRefused);
    // Endless: the reader gives up at its limit, and the hash beside it stops then too.
    EXPECT_EQ(book.ImportMonth({2024, 2}, "/dev/zero").status, ImportStatus::kRefused);
    ImportOptions replace;
    replace.replace = true;
    ASSERT_EQ(book.ImportMonth({2024, 1}, dir / "2024-01b.csv", replace).status, ImportStatus::kImported);
    ASSERT_EQ(book.ImportOpening({2025, 7}, dir / "open.csv").status, ImportStatus::kImported);
    // Replacing a month that is not there is an import.
    ASSERT_EQ(book.ImportMonth({2024, 2}, dir / "2024-01.csv", replace).status, ImportStatus::kImported);

    // A second Ledger reads the lines from the file, so they cannot come from anything the first
    // object kept in memory.
    const std::vector<HistoryEntry> all = Ledger::Open(dir / "office.sqlite").History();
    ASSERT_EQ(all.size(), 4u);
    struct Expected {
        const char* action;
        const char* month;
        const char* file;
        std::size_t rows;
    };
    // Lines are expected in the order of the calls, not of the months: the opening for 2025-07
    // stands before the import for 2024-02.
    const Expected expected[] = {
        {"import", "2024-01", "2024-01.csv", 2},
        {"replace", "2024-01", "2024-01b.csv", 1}, // the import it replaced keeps its line
        {"opening", "2025-07", "open.csv", 1},
        {"import", "2024-02", "2024-01.csv", 2},
    };
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        const HistoryEntry& e = all[i];
        ExpectWhenAndWho(e);
        EXPECT_EQ(e.action, expected[i].action);
        EXPECT_EQ(e.company.taxId, kCodeA);
        EXPECT_EQ(e.company.name, "甲公司");
        EXPECT_EQ(e.month, expected[i].month);
        EXPECT_EQ(e.file, expected[i].file);
        EXPECT_EQ(e.rows, expected[i].rows);
        EXPECT_EQ(e.sha256.size(), 64u);
    }
    // The first and last lines come from the same file and must carry the same hash, while the
    // replacing sheet has other contents and another hash.
    EXPECT_EQ(all[0].sha256, kSheetSha256);
    EXPECT_EQ(all[3].sha256, kSheetSha256);
    EXPECT_NE(all[1].sha256, kSheetSha256);
}

TEST(LedgerHistory, ACancelledImportLeavesNoLine)
{
    ScratchDir dir;
    Ledger book = Ledger::Open(dir / "l.sqlite");
    std::atomic<bool> cancel = false;
    ImportOptions options;
    options.cancel = &cancel;
    // The flag turns true once 1024 or more rows are reported done. The sheet has 3000, so the
    // import is stopped with part of its work behind it, and that part must leave no line.
    options.progress = [&](std::size_t done, std::size_t) { cancel = done >= 1024; };
    std::string big = kSheetHeader;
    for (int n = 1; n <= 3000; ++n)
        big += StaffRow(n, "9000");
    WriteFile(dir / "big.csv", big);
    ASSERT_EQ(book.ImportMonth({2024, 1}, dir / "big.csv", options).status, ImportStatus::kCancelled);
    EXPECT_TRUE(book.History().empty());
}

TEST(LedgerHistory, EachEmployerSeesItsOwnLines)
{
    ScratchDir dir;
    Ledger book = Ledger::Open(dir / "office.sqlite");
    book.AddCompany({kCodeA, "甲公司", ""});
    book.AddCompany({kCodeB, "乙公司", ""});
    WriteFile(dir / "a.csv", kSheet);
    WriteFile(dir / "b.csv", kSheetHeader + StaffRow(1, "5000"));
    book.UseCompany(kCodeA);
    ASSERT_EQ(book.ImportMonth({2024, 1}, dir / "a.csv").status, ImportStatus::kImported);
    // The choice holds for later calls on this object: the next two imports and the History()
    // after them belong to B.
    book.UseCompany(kCodeB);
    ASSERT_EQ(book.ImportMonth({2024, 1}, dir / "b.csv").status, ImportStatus::kImported);
    ASSERT_EQ(book.ImportMonth({2024, 2}, dir / "b.csv").status, ImportStatus::kImported);
    const std::vector<HistoryEntry> ofB = book.History();
    ASSERT_EQ(ofB.size(), 2u);
    for (const HistoryEntry& e : ofB)
        EXPECT_EQ(e.company.taxId, kCodeB);
    book.UseCompany(kCodeA);
    ASSERT_EQ(book.History().size(), 1u);
    EXPECT_EQ(book.History()[0].file, "a.csv");
    EXPECT_EQ(Ledger::Open(dir / "office.sqlite").History().size(), 3u); // none chosen: all
}

// The program only adds lines; the file itself refuses any change to one.
TEST(LedgerHistory, LinesAreNeverChangedOrRemoved)
{
    ScratchDir dir;
    const fs::path path = dir / "l.sqlite";
    {
        // The inner block ends the Ledger's life before SQLite opens the same file directly below.
        Ledger book = Ledger::Open(path);
        WriteFile(dir / "s.csv", kSheet);
        ASSERT_EQ(book.ImportMonth({2024, 1}, dir / "s.csv").status, ImportStatus::kImported);
    }
    sqlite3* db = nullptr;
    // A plain read-write connection has none of the Ledger class's checks, so a refusal here comes
    // from the database itself.
    ASSERT_EQ(sqlite3_open_v2(U8(path).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // Neither statement has a WHERE clause, so each would reach the one line recorded above.
    for (const char* sql : {"UPDATE history SET who = 'someone'", "DELETE FROM history"})
        EXPECT_NE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
    const std::vector<HistoryEntry> all = Ledger::Open(path).History();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_NE(all[0].who, "someone");
}

} // namespace
