// The ledger on PostgreSQL: the same behaviour as on a file (the ledger's main paths run on both),
// the same reports byte for byte through talvex-calc, and what only a server's ledger has: init,
// the refusal of a database that is no ledger, the version table and its upgrades.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "ledger/Ledger.h"
#include "formats/Report.h"
#include "store/Schema.h"
#include "store/Sql.h"
#include "tests/ledger/ledger_fixtures.h"
#include "tests/ledger/pg/pg_fixtures.h"

namespace {

namespace fs = std::filesystem;
using namespace ledger;
using namespace ledger_test;

enum class Backend { kSqlite, kPostgres };

// A new, empty ledger of either kind for the running test.
class Place {
public:
    explicit Place(Backend backend)
    {
        if (backend == Backend::kPostgres)
            db_ = std::make_unique<pg_test::Database>();
    }
    std::string Where() const { return db_ ? db_->Uri() : (dir_ / "l.sqlite").string(); }
    Ledger New() const { return db_ ? Ledger::Init(Where()) : Ledger::Open(Where()); }
    Ledger Again() const { return Ledger::Open(Where(), Ledger::OpenMode::kExisting); }
    fs::path Sheet(const std::string& name, const std::string& csv) const
    {
        WriteFile(dir_ / name, csv);
        return dir_ / name;
    }
    const pg_test::Database* Server() const { return db_.get(); }

private:
    ScratchDir dir_;
    std::unique_ptr<pg_test::Database> db_;
};

std::vector<Cents> Taxes(const MonthReport& r)
{
    std::vector<Cents> out;
    for (const ReportRow& p : r.people)
        out.push_back(p.tax);
    return out;
}

class BothBackends : public testing::TestWithParam<Backend> {};

INSTANTIATE_TEST_SUITE_P(Ledger, BothBackends, testing::Values(Backend::kSqlite, Backend::kPostgres),
                         [](const auto& info) {
                             return info.param == Backend::kSqlite ? "Sqlite" : "Postgres";
                         });

TEST_P(BothBackends, MonthsFollowEachOtherAndReplacingOneChangesTheLater)
{
    const Place place(GetParam());
    Ledger book = place.New();
    const fs::path one =
        place.Sheet("1.csv", kSheetHeader + StaffRow(1, "10000") + StaffRow(2, "20000", "1000", "2000"));
    for (int m = 1; m <= 3; ++m)
        ASSERT_EQ(book.ImportMonth({2024, m}, one).status, ImportStatus::kImported) << m;
    EXPECT_EQ(book.Months(), (std::vector<YearMonth>{{2024, 1}, {2024, 2}, {2024, 3}}));
    EXPECT_EQ(book.ImportMonth({2024, 1}, one).status, ImportStatus::kAlreadyThere);
    // Person 2: 40,000 less 2,000 pension, 10,000 allowance and 2,000 child education (the sheet's
    // figure is the year's so far) is 26,000 at 3%, 780, less January's 360.
    EXPECT_EQ(Taxes(book.Report({2024, 2})), (std::vector<Cents>{15000, 42000}));

    const fs::path raised = place.Sheet("r.csv", kSheetHeader + StaffRow(1, "50000"));
    ImportOptions replace;
    replace.replace = true;
    ASSERT_EQ(book.ImportMonth({2024, 1}, raised, replace).status, ImportStatus::kImported);
    const MonthReport march = place.Again().Report({2024, 3});
    ASSERT_EQ(march.people.size(), 2u);
    EXPECT_EQ(march.people[0].withheldBefore, iit::Yuan(1980 + 500));
    EXPECT_EQ(march.people[0].cumulativeIncome, iit::Yuan(70000));
    // Person 2 has no January now: February and March are the year.
    EXPECT_EQ(march.people[1].cumulativeIncome, iit::Yuan(40000));
    const std::optional<iit::WithholdingYear> year = book.PersonYear(2024, PersonId(2));
    ASSERT_TRUE(year.has_value());
    EXPECT_EQ(year->months.size(), 2u);
}

// Rows past the import's batches, in neither the order of their numbers nor the same order twice.
TEST_P(BothBackends, ManyPeopleKeepTheirOwnRows)
{
    const Place place(GetParam());
    Ledger book = place.New();
    std::string january = kSheetHeader, february = kSheetHeader;
    for (int k = 0; k < 300; ++k)
        january += StaffRow(k * 37 % 300 + 1, std::to_string(5000 + k));
    for (int n = 400; n >= 1; --n)
        february += StaffRow(n, "6000");
    ASSERT_EQ(book.ImportMonth({2024, 1}, place.Sheet("1.csv", january)).status, ImportStatus::kImported);
    ASSERT_EQ(book.ImportMonth({2024, 2}, place.Sheet("2.csv", february)).status, ImportStatus::kImported);
    const MonthReport report = book.Report({2024, 2});
    ASSERT_EQ(report.people.size(), 400u);
    for (int k = 0; k < 300; ++k) {
        const int n = k * 37 % 300 + 1;
        EXPECT_EQ(report.people[static_cast<std::size_t>(400 - n)].cumulativeIncome,
                  iit::Yuan(5000 + k + 6000));
    }
    EXPECT_EQ(report.people[0].cumulativeIncome, iit::Yuan(6000)); // person 400 joined in February
}

// 工号 are any printable text: what a bulk write would take for its own escapes, for NULL or for
// a bytea's hex comes back as the sheet had it.
TEST_P(BothBackends, EmployeeNumbersComeBackAsTheSheetHadThem)
{
    const Place place(GetParam());
    Ledger book = place.New();
    const std::vector<std::string> numbers = {"A\\1", "\\N", "\\\\t", "\\x41", ""};
    std::string sheet = kSheetHeader;
    for (std::size_t i = 0; i < numbers.size(); ++i)
        sheet += "\"" + numbers[i] + "\"" + StaffRow(static_cast<int>(i) + 1, "8000").substr(1);
    const ImportResult r = book.ImportMonth({2024, 1}, place.Sheet("1.csv", sheet));
    ASSERT_EQ(r.status, ImportStatus::kImported)
        << r.message << (r.badRows.empty() ? "" : r.badRows[0].reason);
    const MonthReport report = place.Again().Report({2024, 1});
    ASSERT_EQ(report.people.size(), numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(report.people[i].employeeNumber, numbers[i]) << i;
}

TEST_P(BothBackends, RefusedSheetChangesNothing)
{
    const Place place(GetParam());
    Ledger book = place.New();
    ASSERT_EQ(book.ImportMonth({2024, 1}, place.Sheet("1.csv", kSheetHeader + StaffRow(1, "10000"))).status,
              ImportStatus::kImported);
    // A name the ledger has otherwise, and the 60,000 rule for someone without a January.
    const std::string sheet = "姓名,证件类型,证件号码,本期收入,适用6万元减除\n别名,居民身份证," +
        PersonId(1) + ",10000,是\n员工2,居民身份证," + PersonId(2) + ",10000,是\n";
    const ImportResult r = book.ImportMonth({2024, 2}, place.Sheet("2.csv", sheet));
    ASSERT_EQ(r.status, ImportStatus::kRefused);
    ASSERT_EQ(r.badRows.size(), 2u);
    EXPECT_EQ(r.badRows[0].column, "姓名");
    EXPECT_EQ(r.badRows[1].column, "适用6万元减除");
    Ledger again = place.Again();
    EXPECT_EQ(again.Months(), (std::vector<YearMonth>{{2024, 1}}));
    EXPECT_EQ(again.History().size(), 1u);
    // Person 2, whom the refused sheet brought, is not in the ledger.
    EXPECT_FALSE(again.PersonYear(2024, PersonId(2)).has_value());
}

TEST_P(BothBackends, CancelledImportChangesNothing)
{
    const Place place(GetParam());
    Ledger book = place.New();
    std::string sheet = kSheetHeader;
    for (int n = 1; n <= 3000; ++n)
        sheet += StaffRow(n, "9000");
    std::atomic<bool> cancel = false;
    ImportOptions how;
    how.cancel = &cancel;
    how.progress = [&](std::size_t done, std::size_t) { cancel = done >= 1024; };
    EXPECT_EQ(book.ImportMonth({2024, 1}, place.Sheet("1.csv", sheet), how).status, ImportStatus::kCancelled);
    how.progress = {};
    const std::string opening = "姓名,证件类型,证件号码,累计收入\n" + [] {
        std::string rows;
        for (int n = 1; n <= 3000; ++n)
            rows += "员工" + std::to_string(n) + ",居民身份证," + PersonId(n) + ",9000\n";
        return rows;
    }();
    cancel = true;
    EXPECT_EQ(book.ImportOpening({2024, 2}, place.Sheet("o.csv", opening), how).status,
              ImportStatus::kCancelled);
    Ledger again = place.Again();
    EXPECT_TRUE(again.Months().empty());
    EXPECT_FALSE(again.OpeningMonth(2024).has_value());
    EXPECT_TRUE(again.History().empty());
    EXPECT_FALSE(again.PersonYear(2024, PersonId(1)).has_value());
    // The ledger is as good as new: the same sheet goes in whole.
    cancel = false;
    EXPECT_EQ(again.ImportMonth({2024, 1}, place.Sheet("1.csv", sheet)).status, ImportStatus::kImported);
    EXPECT_EQ(again.Report({2024, 1}).people.size(), 3000u);
}

// One person paid by two employers has two years; the opening figures are the employer's.
TEST_P(BothBackends, EachEmployerKeepsItsOwnYearAndRecord)
{
    const Place place(GetParam());
    Ledger book = place.New();
    book.AddCompany({"91350100M000100Y43", "甲公司", "福州"});
    book.AddCompany({"91110108MA01000010", "乙公司", ""});
    book.UseCompany("91350100M000100Y43");
    const fs::path sheet = place.Sheet("1.csv", kSheetHeader + StaffRow(1, "20000"));
    ASSERT_EQ(book.ImportMonth({2024, 1}, sheet).status, ImportStatus::kImported);
    ASSERT_EQ(book.ImportMonth({2024, 2}, sheet).status, ImportStatus::kImported);
    book.UseCompany("91110108MA01000010");
    const std::string opening =
        "姓名,证件类型,证件号码,累计收入,累计减除费用,累计已预扣预缴税额\n员工1,居民身份证," + PersonId(1) +
        ",30000,5000,750\n";
    ASSERT_EQ(book.ImportOpening({2024, 2}, place.Sheet("o.csv", opening)).status, ImportStatus::kImported);
    ASSERT_EQ(book.ImportMonth({2024, 2}, sheet).status, ImportStatus::kImported);
    // 甲: February's cumulative taxable 2 × 15,000 = 30,000, 3% → 900, 450 before.
    // 乙: 30,000 + 20,000 − 10,000 = 40,000 → 40,000 × 10% − 2,520 = 1,480, less the 750 withheld.
    EXPECT_EQ(Taxes(book.Report({2024, 2})), std::vector<Cents>{73000});
    book.UseCompany("91350100M000100Y43");
    EXPECT_EQ(Taxes(book.Report({2024, 2})), std::vector<Cents>{45000});

    Ledger again = place.Again();
    EXPECT_THROW(again.Months(), CompanyNeeded);
    std::vector<std::string> record;
    for (const HistoryEntry& e : again.History())
        record.push_back(e.action + " " + e.company.name + " " + e.month + " " + e.file);
    EXPECT_EQ(record,
              (std::vector<std::string>{"import 甲公司 2024-01 1.csv", "import 甲公司 2024-02 1.csv",
                                        "opening 乙公司 2024-02 o.csv", "import 乙公司 2024-02 1.csv"}));
    EXPECT_EQ(again.Companies().size(), 2u);
}

std::string RunCalc(const std::vector<std::string>& args, int* status = nullptr)
{
    std::string command = "'" TALVEX_CALC_PATH "'";
    for (const std::string& a : args)
        command += " '" + a + "'";
    return pg_test::Shell(command + " 2>/dev/null", status);
}

// What an office does with the ledger, on a file and on a server: every report, the employers and
// the record (less when and who) the same, byte for byte.
TEST(PostgresLedger, RosterGivesTheFileLedgersBytes)
{
    const pg_test::Database db;
    const ScratchDir dir;
    const fs::path data = fs::path(TALVEX_LEDGER_TEST_DATA) / "v1";
    const std::string a = "91350100M000100Y43", b = "91110108MA01000010";
    const std::vector<std::vector<std::string>> steps = {
        {"company", "add", "--tax-id", a, "--name", "甲公司", "--city", "福州"},
        {"import", "--month", "2024-01", (data / "2024-01.csv").string()},
        {"import", "--month", "2024-02", (data / "2024-02.csv").string()},
        {"import", "--month", "2024-03", (data / "2024-03.csv").string()},
        {"import", "--replace", "--month", "2024-02", (data / "2024-02b.csv").string()},
        {"opening", "--month", "2025-06", (data / "opening.csv").string()},
        {"import", "--month", "2025-06", (data / "2025-06.csv").string()},
        {"company", "add", "--tax-id", b, "--name", "乙公司"},
        {"import", "--company", b, "--month", "2024-01", (data / "2024-02.csv").string()},
        {"company", "set", "--tax-id", b, "--city", "北京"},
    };
    std::vector<std::string> outputs[2];
    const std::string ledgers[2] = {(dir / "office.sqlite").string(), db.Uri()};
    ASSERT_EQ(RunCalc({"roster", "--ledger", ledgers[1], "init"}), "");
    for (int k = 0; k < 2; ++k) {
        for (const auto& step : steps) {
            std::vector<std::string> args = {"roster", "--ledger", ledgers[k]};
            args.insert(args.end(), step.begin(), step.end());
            int status = -1;
            RunCalc(args, &status);
            ASSERT_EQ(status, 0) << step[0] << " " << step[1] << " into " << ledgers[k];
        }
        const std::vector<std::vector<std::string>> reads = {
            {"company", "list"}, {"company", "list", "--format", "json"}, {"history", "--format", "json"}};
        for (const auto& read : reads) {
            std::vector<std::string> args = {"roster", "--ledger", ledgers[k]};
            args.insert(args.end(), read.begin(), read.end());
            // The record's time and role are the run's own.
            outputs[k].push_back(std::regex_replace(
                RunCalc(args), std::regex(R"("when": "[^"]*", "who": "[^"]*")"), "\"when\", \"who\""));
        }
        for (const std::string& company : {a, b})
            for (const char* month : {"2024-01", "2024-02", "2024-03", "2025-06"})
                for (const char* format : {"text", "csv", "json"}) {
                    int status = -1;
                    outputs[k].push_back(RunCalc({"roster", "--ledger", ledgers[k], "report", "--company",
                                                  company, "--month", month, "--format", format},
                                                 &status) +
                                         " exit " + std::to_string(status));
                }
    }
    ASSERT_EQ(outputs[0].size(), outputs[1].size());
    for (std::size_t i = 0; i < outputs[0].size(); ++i)
        EXPECT_EQ(outputs[1][i], outputs[0][i]) << "output " << i;
    // And the first employer's reports are still those the version-1 ledger gave.
    EXPECT_EQ(RunCalc({"roster", "--ledger", ledgers[1], "report", "--company", a, "--month", "2024-02",
                       "--format", "csv"}),
              ReadBytes(data / "report-2024-02.csv"));
}

TEST(PostgresLedger, InitOnlyIntoAnEmptyDatabaseAndOpenOnlyALedger)
{
    const pg_test::Database empty, foreign;
    // No schema yet: refused, by the program and by talvex-calc, and nothing made.
    try {
        Ledger::Open(empty.Uri());
        ADD_FAILURE() << "a database without a ledger was opened";
    } catch (const LedgerError& e) {
        EXPECT_NE(std::string(e.what()).find("roster init"), std::string::npos) << e.what();
    }
    int status = -1;
    const ScratchDir dir;
    const fs::path sheet = dir / "1.csv";
    WriteFile(sheet, kSheetHeader + StaffRow(1, "10000"));
    RunCalc({"roster", "--ledger", empty.Uri(), "import", "--month", "2024-01", sheet.string()}, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(empty.Psql("office", "SELECT count(*) FROM pg_tables WHERE schemaname = 'public'").out, "0\n");

    foreign.AsAdmin("CREATE TABLE notes(text TEXT)");
    EXPECT_THROW(Ledger::Init(foreign.Uri()), LedgerError);
    EXPECT_EQ(foreign.Psql("office", "SELECT count(*) FROM pg_tables WHERE schemaname = 'public'").out,
              "1\n");

    Ledger::Init(empty.Uri());
    EXPECT_THROW(Ledger::Init(empty.Uri()), LedgerError); // once is enough
    EXPECT_EQ(empty.Psql("office", "SELECT version FROM talvex_version").out,
              std::to_string(schema::Version(schema::Migrations())) + "\n");
    // A password in the URI is never shown.
    try {
        Ledger::Open("postgresql://office:secret@/" + empty.Name() + "?host=/nonexistent&port=5432");
        ADD_FAILURE() << "opened without a server";
    } catch (const LedgerError& e) {
        EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
    }
}

// This Talvex's upgrades, then a later Talvex's next step, as other upgrades are written:
// portable DDL, a table with an employer's rows.
const int kOwnVersion = schema::Version(schema::Migrations());
const std::vector<Migration> kToNextVersion = [] {
    std::vector<Migration> all(schema::Migrations().begin(), schema::Migrations().end());
    all.push_back({kOwnVersion, [](sql::Connection* db, const fs::path& path) {
                       sql::Execute(db,
                                    "CREATE TABLE bonuses(company INTEGER NOT NULL, person INTEGER NOT NULL, "
                                    "amount INTEGER NOT NULL, note BLOB, PRIMARY KEY(company, person)) "
                                    "WITHOUT ROWID;",
                                    path);
                   }});
    return all;
}();

TEST(PostgresLedger, UpgradesRunOnceUnderTheLockAndGuardTheirTables)
{
    const pg_test::Database db;
    {
        Ledger book = Ledger::Init(db.Uri());
        book.AddCompany({"91350100M000100Y43", "甲公司", ""});
    }
    // Two clerks' programs open this version's ledger at once: one upgrades, the other waits for it.
    std::vector<std::thread> openers;
    std::atomic<int> opened = 0;
    for (int i = 0; i < 2; ++i)
        openers.emplace_back([&] {
            try {
                Ledger::Open(db.Uri(), Ledger::OpenMode::kExisting, kToNextVersion);
                ++opened;
            } catch (const LedgerError& e) {
                ADD_FAILURE() << e.what();
            }
        });
    for (std::thread& t : openers)
        t.join();
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(db.Psql("office", "SELECT version FROM talvex_version").out,
              std::to_string(kOwnVersion + 1) + "\n");
    EXPECT_EQ(db.Psql("office", "SELECT action FROM history").out, "upgrade\n");
    // The new table is an employer's: row-level security is on it, and a blob is a bytea.
    EXPECT_EQ(db.Psql("office", "SELECT policyname FROM pg_policies WHERE tablename = 'bonuses'").out,
              "talvex_employer\n");
    EXPECT_EQ(db.Psql("office",
                      "SELECT data_type FROM information_schema.columns WHERE table_name = 'bonuses' "
                      "AND column_name IN ('amount', 'note') ORDER BY column_name")
                  .out,
              "bigint\nbytea\n");
    // This Talvex refuses the newer ledger and leaves it alone.
    try {
        Ledger::Open(db.Uri());
        ADD_FAILURE() << "a newer ledger was opened";
    } catch (const LedgerError& e) {
        EXPECT_NE(std::string(e.what()).find("更新版本"), std::string::npos) << e.what();
    }
    EXPECT_EQ(db.Psql("office", "SELECT version FROM talvex_version").out,
              std::to_string(kOwnVersion + 1) + "\n");
}

} // namespace
