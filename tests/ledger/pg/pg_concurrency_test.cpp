// Clerks importing at the same moment into one PostgreSQL ledger, and an import whose connection
// is dropped half-way. Each overlap is made to happen, not hoped for: the first import holds its
// transaction open (in its progress callback) until the second is seen waiting, or is done.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "ledger/Ledger.h"
#include "formats/Report.h"
#include "tests/ledger/ledger_fixtures.h"
#include "tests/ledger/pg/pg_fixtures.h"

namespace {

namespace fs = std::filesystem;
using namespace ledger;
using namespace ledger_test;

constexpr const char* kA = "91350100M000100Y43";
constexpr const char* kB = "91110108MA01000010";

std::string Sheet(int first, int count, const std::string& income, const std::string& extraHeading = "",
                  const std::string& extra = "")
{
    std::string csv = "工号,姓名,证件类型,证件号码,本期收入" + extraHeading + "\n";
    for (int n = first; n < first + count; ++n)
        csv += std::to_string(n) + ",员工" + std::to_string(n) + ",居民身份证," + PersonId(n) + "," + income +
            extra + "\n";
    return csv;
}

// Polls until `done` says so, for half a minute at most.
bool Eventually(const std::function<bool()>& done)
{
    for (int i = 0; i < 600; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// True once another session of the database waits for a lock (an import at another's door).
bool SomeoneWaits(const pg_test::Database& db)
{
    return db.Psql("office",
                   "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND "
                   "wait_event_type = 'Lock'")
               .out != "0\n";
}

// Imports `sheet` into `book`, running `meanwhile` once, inside the import's transaction, when its
// rows start to be written.
ImportResult ImportHolding(Ledger& book, YearMonth month, const fs::path& sheet,
                           const std::function<void()>& meanwhile, std::size_t at = 0)
{
    bool ran = false;
    ImportOptions how;
    how.progress = [&](std::size_t done, std::size_t total) {
        if (!ran && done >= at && done < total) {
            ran = true;
            meanwhile();
        }
    };
    return book.ImportMonth(month, sheet, how);
}

class Concurrent : public testing::Test {
protected:
    Concurrent()
    {
        Ledger book = Ledger::Init(db_.Uri());
        book.AddCompany({kA, "甲公司", ""});
        book.AddCompany({kB, "乙公司", ""});
    }
    Ledger Clerk(const char* company) const
    {
        Ledger book = Ledger::Open(db_.Uri(), Ledger::OpenMode::kExisting);
        book.UseCompany(company);
        return book;
    }
    fs::path Write(const std::string& name, const std::string& csv) const
    {
        WriteFile(dir_ / name, csv);
        return dir_ / name;
    }
    const pg_test::Database db_;
    const ScratchDir dir_;
};

TEST_F(Concurrent, DifferentEmployersImportAtOnce)
{
    Ledger a = Clerk(kA), b = Clerk(kB);
    const fs::path sheetA = Write("a.csv", Sheet(1, 2000, "9000")),
                   sheetB = Write("b.csv", Sheet(5001, 2000, "8000"));
    ImportResult second;
    // 乙's import goes all the way through while 甲's is still open: neither waits for the other.
    const ImportResult first = ImportHolding(a, {2024, 1}, sheetA, [&] {
        second = b.ImportMonth({2024, 1}, sheetB);
    });
    EXPECT_EQ(first.status, ImportStatus::kImported) << first.message;
    EXPECT_EQ(second.status, ImportStatus::kImported) << second.message;
    EXPECT_EQ(Clerk(kA).Report({2024, 1}).people.size(), 2000u);
    EXPECT_EQ(Clerk(kB).Report({2024, 1}).people.size(), 2000u);
}

// A thousand people paid by both, new to the ledger in both sheets: each employer adds its own
// records of them, neither waiting for the other's people.
TEST_F(Concurrent, TwoEmployersAddingTheSamePeopleAtOnceKeepTheirOwn)
{
    Ledger a = Clerk(kA), b = Clerk(kB);
    const fs::path sheetA = Write("a.csv", Sheet(1, 2000, "9000")),
                   sheetB = Write("b.csv", Sheet(1001, 2000, "8000"));
    ImportResult second;
    const ImportResult first = ImportHolding(a, {2024, 1}, sheetA, [&] {
        second = b.ImportMonth({2024, 1}, sheetB);
    });
    EXPECT_EQ(first.status, ImportStatus::kImported) << first.message;
    ASSERT_EQ(second.status, ImportStatus::kImported) << second.message;
    EXPECT_EQ(
        db_.Psql("office", "SELECT count(*), count(DISTINCT id_number), count(DISTINCT id) FROM people").out,
        "4000|3000|4000\n");
    const MonthReport report = Clerk(kB).Report({2024, 1});
    ASSERT_EQ(report.people.size(), 2000u);
    EXPECT_EQ(report.people[0].idNumber, PersonId(1001));
    EXPECT_EQ(report.people[0].wage, iit::Yuan(8000));
    // Each employer keeps its own year of a shared person.
    EXPECT_EQ(Clerk(kA).PersonYear(2024, PersonId(1500))->months.front().wage, iit::Yuan(9000));
    EXPECT_EQ(Clerk(kB).PersonYear(2024, PersonId(1500))->months.front().wage, iit::Yuan(8000));
}

TEST_F(Concurrent, SameEmployerAndMonthOneImportsTheOtherIsRefused)
{
    Ledger a = Clerk(kA), other = Clerk(kA);
    const fs::path first = Write("1.csv", Sheet(1, 2000, "9000")),
                   second = Write("2.csv", Sheet(1, 1500, "7000"));
    ImportResult late;
    std::thread waiting;
    const ImportResult early = ImportHolding(a, {2024, 1}, first, [&] {
        waiting = std::thread([&] { late = other.ImportMonth({2024, 1}, second); });
        EXPECT_TRUE(Eventually([&] { return SomeoneWaits(db_); }));
    });
    waiting.join();
    EXPECT_EQ(early.status, ImportStatus::kImported) << early.message;
    EXPECT_EQ(late.status, ImportStatus::kAlreadyThere);
    EXPECT_NE(late.message.find("已有 2024-01 月的数据"), std::string::npos) << late.message;
    const MonthReport report = Clerk(kA).Report({2024, 1});
    ASSERT_EQ(report.people.size(), 2000u); // the first sheet's, whole
    EXPECT_EQ(report.people[1999].wage, iit::Yuan(9000));
    EXPECT_EQ(db_.Psql("office", "SELECT count(*) FROM history WHERE action = 'import'").out, "1\n");
}

TEST_F(Concurrent, FebruaryImportedWhileJanuaryIsFollowsIt)
{
    Ledger jan = Clerk(kA), feb = Clerk(kA);
    // February takes the 60,000 rule, which needs each person's January in the ledger.
    const fs::path january = Write("1.csv", Sheet(1, 1500, "9000"));
    const fs::path february = Write("2.csv", Sheet(1, 1500, "9000", ",适用6万元减除", ",是"));
    ImportResult second;
    std::thread waiting;
    const ImportResult first = ImportHolding(jan, {2024, 1}, january, [&] {
        waiting = std::thread([&] { second = feb.ImportMonth({2024, 2}, february); });
        EXPECT_TRUE(Eventually([&] { return SomeoneWaits(db_); }));
    });
    waiting.join();
    EXPECT_EQ(first.status, ImportStatus::kImported) << first.message;
    ASSERT_EQ(second.status, ImportStatus::kImported) << second.message;

    // February's figures are those of the two sheets imported one after the other into a file.
    Ledger file = Ledger::Open(dir_ / "l.sqlite");
    ASSERT_EQ(file.ImportMonth({2024, 1}, january).status, ImportStatus::kImported);
    ASSERT_EQ(file.ImportMonth({2024, 2}, february).status, ImportStatus::kImported);
    const MonthReport expected = file.Report({2024, 2});
    const MonthReport got = Clerk(kA).Report({2024, 2});
    EXPECT_EQ(ReportCsv(got), ReportCsv(expected));
    EXPECT_EQ(got.people[0].cumulativeIncome, iit::Yuan(18000));
}

// The connection goes in the middle of writing the rows: the backend ended, or the whole server
// killed and started again. The month is then absent; imported again, it is all there.
TEST(PostgresFaults, ConnectionDroppedMidImportLeavesNoHalfMonth)
{
    const pg_test::OwnServer server; // killed here: the other tests' server stays up
    for (const char* how : {"terminate", "kill"}) {
        SCOPED_TRACE(how);
        const pg_test::Database db(server.Host());
        const ScratchDir dir;
        const fs::path sheet = dir / "1.csv";
        WriteFile(sheet, Sheet(1, 3000, "9000"));
        Ledger book = Ledger::Init(db.Uri());
        book.AddCompany({kA, "甲公司", ""});
        const auto drop = [&] {
            if (std::string(how) == "terminate")
                db.AsAdmin("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                           "current_database() "
                           "AND pid <> pg_backend_pid()");
            else
                pg_test::ServerScript("kill", server.Host());
        };
        try {
            ImportHolding(book, {2024, 1}, sheet, drop, 1024);
            ADD_FAILURE() << "the import went on without its connection";
        } catch (const LedgerError& e) {
            EXPECT_NE(std::string(e.what()).find("连接"), std::string::npos) << e.what();
        }
        if (std::string(how) == "kill")
            pg_test::ServerScript("restart", server.Host());
        Ledger again = Ledger::Open(db.Uri(), Ledger::OpenMode::kExisting);
        EXPECT_TRUE(again.Months().empty());
        EXPECT_EQ(db.Psql("office", "SELECT count(*) FROM pay_rows").out, "0\n");
        EXPECT_EQ(again.History().size(), 0u);
        ASSERT_EQ(again.ImportMonth({2024, 1}, sheet).status, ImportStatus::kImported);
        EXPECT_EQ(again.Report({2024, 1}).people.size(), 3000u);
    }
    // Killed just after an import committed: after the restart the month is all there.
    const pg_test::Database db(server.Host());
    const ScratchDir dir;
    WriteFile(dir / "1.csv", Sheet(1, 3000, "9000"));
    {
        Ledger book = Ledger::Init(db.Uri());
        ASSERT_EQ(book.ImportMonth({2024, 1}, dir / "1.csv").status, ImportStatus::kImported);
        pg_test::ServerScript("kill", server.Host());
    }
    pg_test::ServerScript("restart", server.Host());
    EXPECT_EQ(Ledger::Open(db.Uri(), Ledger::OpenMode::kExisting).Report({2024, 1}).people.size(), 3000u);
}

} // namespace
