// A ledger written at schema version 1 (data/v1, see its README): read today, after the upgrade
// to employers, it gives every report as it gave then, and an upgrade of it runs after a copy
// aside, all or nothing.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

#include "ledger/Ledger.h"
#include "store/RowCodec.h"
#include "store/Schema.h"
#include "formats/Sheet.h"
#include "store/Sql.h"
#include "store/sqlite/Sqlite.h"
#include "tests/ledger/ledger_fixtures.h"

namespace {

using namespace ledger;
using namespace ledger_test;

const fs::path kFixture = fs::path(TALVEX_LEDGER_TEST_DATA) / "v1";
const std::vector<YearMonth> kMonths = {{2024, 1}, {2024, 2}, {2024, 3}, {2025, 6}};
constexpr std::string_view kZhangSan = "11010519900307101X";

// The fixture copied into the test's folder: the committed file is never opened.
fs::path CopyOfFixture(const ScratchDir& dir)
{
    const fs::path copy = dir / "ledger.sqlite";
    fs::copy_file(kFixture / "ledger-v1.sqlite", copy);
    fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write);
    return copy;
}

int UserVersion(const fs::path& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(U8(path).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        version = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return version;
}

void RunSql(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// This Talvex's upgrades, then one more as a later Talvex might have it: a new table and a
// column filled from the old rows.
const int kOwnVersion = schema::Version(schema::Migrations());
const std::vector<Migration> kToNextVersion = [] {
    std::vector<Migration> all(schema::Migrations().begin(), schema::Migrations().end());
    all.push_back({kOwnVersion, [](sql::Connection* connection, const fs::path&) {
                       sqlite3* db = sql::SqliteHandle(connection);
                       RunSql(db, "CREATE TABLE branches(id INTEGER PRIMARY KEY, name TEXT NOT NULL)");
                       RunSql(db, "INSERT INTO branches(name) VALUES('本单位')");
                       RunSql(db, "ALTER TABLE people ADD COLUMN branch INTEGER NOT NULL DEFAULT 0");
                       RunSql(db, "UPDATE people SET branch = 1");
                   }});
    return all;
}();

void ExpectReportsAsWritten(const Ledger& book)
{
    ASSERT_EQ(book.Months(), kMonths);
    for (const YearMonth month : kMonths) {
        const std::string name = "report-" + YearMonthText(month);
        const MonthReport report = book.Report(month);
        EXPECT_EQ(ReportJson(report), ReadBytes(kFixture / (name + ".json"))) << name;
        EXPECT_EQ(ReportCsv(report), ReadBytes(kFixture / (name + ".csv"))) << name;
    }
}

TEST(LedgerVersion1, EveryReportComesBackByteForByte)
{
    const ScratchDir dir;
    const fs::path path = CopyOfFixture(dir);
    const Ledger book = Ledger::Open(path, Ledger::OpenMode::kExisting);
    ExpectReportsAsWritten(book);
    EXPECT_EQ(book.OpeningMonth(2025), (YearMonth{2025, 6}));
    // Upgraded to this Talvex's version: the employer it had is named after the file, without a tax id.
    EXPECT_TRUE(fs::exists(path.string() + ".v1.bak"));
    EXPECT_EQ(UserVersion(path), kOwnVersion);
    const std::vector<Company> companies = book.Companies();
    ASSERT_EQ(companies.size(), 1u);
    EXPECT_EQ(companies[0].name, "ledger");
    EXPECT_EQ(companies[0].taxId, "");
}

// The upgrade is in the ledger's record, once, with who did it and no sheet; the months imported
// before it, when there was no record, have no lines. Lines after it follow.
TEST(LedgerVersion1, TheUpgradeIsRecordedOnce)
{
    const ScratchDir dir;
    const fs::path path = CopyOfFixture(dir);
    Ledger::Open(path, Ledger::OpenMode::kExisting);
    Ledger book = Ledger::Open(path, Ledger::OpenMode::kExisting);
    WriteFile(dir / "2026-01.csv", ReadBytes(kFixture / "2024-01.csv"));
    ASSERT_EQ(book.ImportMonth({2026, 1}, dir / "2026-01.csv").status, ImportStatus::kImported);
    const std::vector<HistoryEntry> all = book.History();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].action, "upgrade");
    EXPECT_FALSE(all[0].who.empty());
    EXPECT_EQ(all[0].file, "");
    EXPECT_EQ(all[0].month, "");
    EXPECT_EQ(all[0].rows, std::nullopt);
    EXPECT_EQ(all[1].action, "import");
    EXPECT_EQ(all[1].company.name, "ledger");
    // A new ledger was never upgraded: its record starts empty.
    EXPECT_TRUE(Ledger::Open(dir / "new.sqlite").History().empty());
}

// The upgraded file's employer takes its tax id, and a second employer beside it changes none of
// its months, opening figures or reports.
TEST(LedgerVersion1, TheUpgradedEmployerTakesItsTaxIdAndKeepsItsYears)
{
    const ScratchDir dir;
    const fs::path path = CopyOfFixture(dir);
    {
        Ledger book = Ledger::Open(path, Ledger::OpenMode::kExisting);
        book.SetCompany("91350100M000100Y43", std::nullopt, std::string("福州"));
        book.AddCompany({"91110108MA01000010", "另一单位", ""});
        book.UseCompany("91110108MA01000010");
        WriteFile(dir / "other.csv", ReadBytes(kFixture / "2024-01.csv"));
        ASSERT_EQ(book.ImportMonth({2024, 1}, dir / "other.csv").status, ImportStatus::kImported);
        EXPECT_EQ(book.OpeningMonth(2025), std::nullopt);
    }
    Ledger book = Ledger::Open(path, Ledger::OpenMode::kExisting);
    book.UseCompany("91350100M000100Y43");
    ExpectReportsAsWritten(book);
    EXPECT_EQ(book.OpeningMonth(2025), (YearMonth{2025, 6}));
    EXPECT_EQ(book.PersonYear(2024, kZhangSan)->months[0].tax, 27990);
    ASSERT_EQ(book.Companies().size(), 2u);
    EXPECT_EQ(book.Companies()[0].name, "ledger");
}

// Every stored row unpacks to its sheet's amounts and flags: the reports alone would not see two
// amounts that are only ever summed trade places.
TEST(LedgerVersion1, StoredRowsUnpackToTheirSheets)
{
    const ScratchDir dir;
    const fs::path path = CopyOfFixture(dir);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(U8(path).c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const std::pair<YearMonth, const char*> sheets[] = {{{2024, 1}, "2024-01.csv"},
                                                        {{2024, 2}, "2024-02b.csv"},
                                                        {{2024, 3}, "2024-03.csv"},
                                                        {{2025, 6}, "2025-06.csv"}};
    for (const auto& [month, sheet] : sheets) {
        SCOPED_TRACE(sheet);
        const ParsedSheet<PayRow> parsed = ParsePaySheet(ReadSheet(kFixture / sheet));
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(
            sqlite3_prepare_v2(db, "SELECT flags, amounts FROM pay_rows WHERE id BETWEEN ? AND ? ORDER BY id",
                               -1, &stmt, nullptr),
            SQLITE_OK);
        sqlite3_bind_int64(stmt, 1, codec::FirstRowKey(month));
        sqlite3_bind_int64(stmt, 2, codec::LastRowKey(month));
        std::size_t i = 0;
        for (; sqlite3_step(stmt) == SQLITE_ROW; ++i) {
            ASSERT_LT(i, parsed.rows.size());
            const PayRow& row = parsed.rows[i];
            EXPECT_EQ(sqlite3_column_int64(stmt, 0), codec::PackFlags(row.lowIncome, row.firstWages));
            std::array<Cents, kPayAmountCount> amounts{};
            const auto* blob = static_cast<const char*>(sqlite3_column_blob(stmt, 1));
            ASSERT_TRUE(codec::UnpackAmounts(
                std::string_view(blob, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 1))), amounts));
            EXPECT_EQ(amounts, row.amounts) << "row " << i;
        }
        sqlite3_finalize(stmt);
        EXPECT_EQ(i, parsed.rows.size());
    }
    sqlite3_close(db);
}

TEST(LedgerVersion1, PersonYearAgreesWithTheMonthsReports)
{
    const ScratchDir dir;
    const Ledger book = Ledger::Open(CopyOfFixture(dir), Ledger::OpenMode::kExisting);
    for (const int year : {2024, 2025}) {
        const std::optional<iit::WithholdingYear> person = book.PersonYear(year, kZhangSan);
        ASSERT_TRUE(person.has_value()) << year;
        std::vector<YearMonth> months;
        for (const YearMonth m : kMonths)
            if (m.year == year)
                months.push_back(m);
        ASSERT_EQ(person->months.size(), months.size()) << year;
        Cents totalTax = 0;
        for (std::size_t i = 0; i < months.size(); ++i) {
            const MonthReport report = book.Report(months[i]);
            const auto row = std::find_if(report.people.begin(), report.people.end(),
                                          [](const ReportRow& r) { return r.idNumber == kZhangSan; });
            ASSERT_NE(row, report.people.end());
            const iit::MonthRow& m = person->months[i];
            SCOPED_TRACE(YearMonthText(months[i]));
            EXPECT_EQ(m.month, months[i].month);
            EXPECT_EQ(m.wage, row->wage);
            EXPECT_EQ(m.cumulativeIncome, row->cumulativeIncome);
            EXPECT_EQ(m.cumulativeAllowance, row->cumulativeAllowance);
            EXPECT_EQ(m.cumulativeSpecial, row->cumulativeSpecial);
            EXPECT_EQ(m.cumulativeAdditional, row->cumulativeAdditional);
            EXPECT_EQ(m.cumulativeOther, row->cumulativeOther);
            EXPECT_EQ(m.cumulativeTax, row->cumulativeTax);
            EXPECT_EQ(m.tax, row->tax);
            totalTax += row->tax;
        }
        EXPECT_EQ(person->totalTax, totalTax);
    }
    // January 2024 as the report gave it when the file was written.
    EXPECT_EQ(book.PersonYear(2024, kZhangSan)->months[0].tax, 27990);
}

TEST(LedgerVersion1, UpgradeCopiesTheFileAsideThenRaisesTheVersion)
{
    const ScratchDir dir;
    const fs::path path = CopyOfFixture(dir);
    const std::string before = ReadBytes(path);
    {
        const Ledger book = Ledger::Open(path, Ledger::OpenMode::kExisting, kToNextVersion);
        ExpectReportsAsWritten(book);
    }
    EXPECT_EQ(ReadBytes(path.string() + ".v1.bak"), before);
#ifndef _WIN32 // there a DACL, talvex_posix_tests'
    EXPECT_EQ(fs::status(path.string() + ".v1.bak").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
#endif
    EXPECT_EQ(UserVersion(path), kOwnVersion + 1);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(U8(path).c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM people WHERE branch = 1", -1, &stmt, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 5); // everyone in the file
    sqlite3_finalize(stmt);
    sqlite3_close(db);

    // Opened again it is at the version already: no second upgrade, no second copy.
    Ledger::Open(path, Ledger::OpenMode::kExisting, kToNextVersion);
    EXPECT_FALSE(fs::exists(path.string() + ".v1.2.bak"));
    // This Talvex, which knows only its own version, refuses it and leaves it alone.
    const std::string upgraded = ReadBytes(path);
    try {
        Ledger::Open(path, Ledger::OpenMode::kExisting);
        ADD_FAILURE() << "a later version's ledger was opened";
    } catch (const LedgerError& e) {
        EXPECT_NE(std::string(e.what()).find("账本版本 " + std::to_string(kOwnVersion + 1)),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(ReadBytes(path), upgraded);
}

TEST(LedgerVersion1, AnEarlierCopyIsNeverOverwritten)
{
    const ScratchDir dir;
    const fs::path path = CopyOfFixture(dir);
    const std::string before = ReadBytes(path);
    WriteFile(path.string() + ".v1.bak", "an earlier copy");
    Ledger::Open(path, Ledger::OpenMode::kCreate, kToNextVersion);
    EXPECT_EQ(ReadBytes(path.string() + ".v1.bak"), "an earlier copy");
    EXPECT_EQ(ReadBytes(path.string() + ".v1.2.bak"), before);
    EXPECT_EQ(UserVersion(path), kOwnVersion + 1);
}

TEST(LedgerVersion1, AnUpgradeThatFailsHalfWayLeavesTheFileAsItWas)
{
    // The first step fails after writing; or every step but the last succeeds and the last fails.
    const auto failing = [](sql::Connection* connection, const fs::path&) {
        sqlite3* db = sql::SqliteHandle(connection);
        RunSql(db, "DELETE FROM pay_rows");
        RunSql(db, "ALTER TABLE people ADD COLUMN note TEXT");
        throw std::runtime_error("step broke");
    };
    const std::vector<std::vector<Migration>> cases = {
        {{1, failing}},
        [&] {
            std::vector<Migration> all = kToNextVersion;
            all.push_back({kOwnVersion + 1, failing});
            return all;
        }(),
    };
    for (const std::vector<Migration>& migrations : cases) {
        const ScratchDir dir;
        const fs::path path = CopyOfFixture(dir);
        const std::string before = ReadBytes(path);
        try {
            Ledger::Open(path, Ledger::OpenMode::kExisting, migrations);
            ADD_FAILURE() << "the upgrade did not fail";
        } catch (const LedgerError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("step broke"), std::string::npos) << message;
            EXPECT_NE(message.find("未作任何改动"), std::string::npos) << message;
        }
        EXPECT_EQ(ReadBytes(path), before) << migrations.size() << " steps";
        EXPECT_FALSE(fs::exists(path.string() + "-journal"));
        EXPECT_FALSE(fs::exists(path.string() + ".v1.bak")); // the file is its own copy
        ExpectReportsAsWritten(Ledger::Open(path, Ledger::OpenMode::kExisting));
    }
}

// Opening reads little of a file, but an upgrade rewrites it all: the whole file is checked first.
TEST(LedgerVersion1, ADamagedFileIsRefusedBeforeItsUpgradeStarts)
{
    const ScratchDir dir;
    const fs::path path = CopyOfFixture(dir);
    std::string bytes = ReadBytes(path);
    for (std::size_t i = 4096 * 2; i < 4096 * 3; ++i) // page 3, the index of the people's numbers
        bytes[i] = static_cast<char>(i * 7);
    WriteFile(path, bytes);
    try {
        Ledger::Open(path, Ledger::OpenMode::kExisting);
        ADD_FAILURE() << "a damaged ledger was upgraded";
    } catch (const LedgerError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("已损坏（"), std::string::npos) << message;
        EXPECT_NE(message.find("未作任何改动"), std::string::npos) << message;
        EXPECT_EQ(message.find("升级"), std::string::npos) << message; // refused before it began
    }
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_FALSE(fs::exists(path.string() + ".v1.bak"));
}

TEST(LedgerVersion1, ANewLedgerTakesEveryUpgradeWithoutACopy)
{
    const ScratchDir dir;
    const fs::path path = dir / "new.sqlite";
    Ledger::Open(path, Ledger::OpenMode::kCreate, kToNextVersion);
    EXPECT_EQ(UserVersion(path), kOwnVersion + 1);
    EXPECT_FALSE(fs::exists(path.string() + ".v1.bak"));
    EXPECT_FALSE(fs::exists(path.string() + ".v0.bak"));
}

} // namespace
