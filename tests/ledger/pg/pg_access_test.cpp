// Who may see what in a PostgreSQL ledger: two clerk roles, each granted one employer, looking with
// psql at every table and running talvex-calc; the record that no clerk can change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ledger/Ledger.h"
#include "tests/ledger/ledger_fixtures.h"
#include "tests/ledger/pg/pg_fixtures.h"

namespace {

namespace fs = std::filesystem;
using namespace ledger;
using namespace ledger_test;

constexpr const char* kA = "91350100M000100Y43";
constexpr const char* kB = "91110108MA01000010";

std::string Calc(const std::vector<std::string>& args, int* status)
{
    std::string command = "'" TALVEX_CALC_PATH "'";
    for (const std::string& a : args)
        command += " '" + a + "'";
    return pg_test::Shell(command + " 2>&1", status);
}

// 甲 (A) pays persons 1 and 2, 乙 (B) persons 2 and 3 and has opening figures; clerk1 has A,
// clerk2 has B.
class Clerks : public testing::Test {
protected:
    Clerks()
    {
        Ledger book = Ledger::Init(db_.Uri());
        book.AddCompany({kA, "甲公司", ""});
        book.AddCompany({kB, "乙公司", ""});
        book.UseCompany(kA);
        WriteFile(dir_ / "a.csv", kSheetHeader + StaffRow(1, "10000") + StaffRow(2, "12000"));
        EXPECT_EQ(book.ImportMonth({2024, 1}, dir_ / "a.csv").status, ImportStatus::kImported);
        book.Grant("clerk1");
        book.UseCompany(kB);
        WriteFile(dir_ / "o.csv",
                  "姓名,证件类型,证件号码,累计收入,累计减除费用\n员工3,居民身份证," + PersonId(3) +
                      ",30000,5000\n");
        EXPECT_EQ(book.ImportOpening({2024, 2}, dir_ / "o.csv").status, ImportStatus::kImported);
        WriteFile(dir_ / "b.csv", kSheetHeader + StaffRow(3, "9000") + StaffRow(2, "8000"));
        EXPECT_EQ(book.ImportMonth({2024, 2}, dir_ / "b.csv").status, ImportStatus::kImported);
        book.Grant("clerk2");
    }
    std::string Rows(const std::string& role, const std::string& sql) const
    {
        const pg_test::PsqlRun run = db_.Psql(role, sql);
        EXPECT_EQ(run.status, 0) << sql << ": " << run.out;
        return run.out;
    }
    const pg_test::Database db_;
    const ScratchDir dir_;
};

TEST_F(Clerks, PsqlShowsEachClerkOnlyItsEmployersRowsInEveryTable)
{
    // Every table of the ledger but the version's is guarded.
    EXPECT_EQ(Rows("office",
                   "SELECT string_agg(relname, ',' ORDER BY relname) FROM pg_class WHERE relkind = 'r' "
                   "AND relnamespace = 'public'::regnamespace AND NOT relrowsecurity"),
              "talvex_version\n");
    struct Look {
        const char* sql;
        const char* clerk1;
        const char* clerk2;
    };
    const Look looks[] = {
        {"SELECT tax_id FROM companies", "91350100M000100Y43\n", "91110108MA01000010\n"},
        {"SELECT month FROM months", "202401\n", "1202402\n"},
        {"SELECT count(*) FROM pay_rows", "2\n", "2\n"},
        {"SELECT name FROM people ORDER BY name", "员工1\n员工2\n", "员工2\n员工3\n"},
        {"SELECT count(*) FROM openings", "0\n", "1\n"},
        {"SELECT action || ' ' || coalesce(file, '') FROM history ORDER BY id",
         "import a.csv\ngrant clerk1\n", "opening o.csv\nimport b.csv\ngrant clerk2\n"},
        {"SELECT role || ' ' || company FROM grants", "clerk1 0\n", "clerk2 1\n"},
    };
    for (const Look& look : looks) {
        EXPECT_EQ(Rows("clerk1", look.sql), look.clerk1) << look.sql;
        EXPECT_EQ(Rows("clerk2", look.sql), look.clerk2) << look.sql;
    }
    // The owner sees everything.
    EXPECT_EQ(Rows("office", "SELECT count(*) FROM pay_rows"), "4\n");
}

TEST_F(Clerks, AClerkCannotWriteAnotherEmployersRowsNorChangeTheRecord)
{
    // clerk1 writing 乙's rows: refused, or finding none to change.
    const pg_test::PsqlRun insert =
        db_.Psql("clerk1", "INSERT INTO months(month, rows, imported) VALUES(1202403, 1, 'x')");
    EXPECT_NE(insert.status, 0);
    EXPECT_NE(insert.out.find("row-level security"), std::string::npos) << insert.out;
    EXPECT_EQ(Rows("clerk1", "UPDATE pay_rows SET flags = 9 WHERE id >= 10000000000000"), "");
    EXPECT_EQ(Rows("clerk1", "DELETE FROM openings"), "");
    EXPECT_EQ(db_.Psql("clerk1", "UPDATE companies SET name = 'x'").status, 1);
    EXPECT_EQ(Rows("office", "SELECT count(*) FROM pay_rows WHERE flags = 9"), "0\n");
    EXPECT_EQ(Rows("office", "SELECT count(*) FROM openings"), "1\n");

    // The record: no clerk may change or remove a line, nor the owner; a line's who is the role.
    for (const char* sql : {"UPDATE history SET who = 'x'", "DELETE FROM history", "TRUNCATE history"})
        EXPECT_NE(db_.Psql("clerk1", sql).status, 0) << sql;
    for (const char* sql : {"UPDATE history SET who = 'x'", "DELETE FROM history"}) {
        const pg_test::PsqlRun run = db_.Psql("office", sql);
        EXPECT_NE(run.status, 0) << sql;
        EXPECT_NE(run.out.find("never changed"), std::string::npos) << run.out;
    }
    // A clerk adds to the record only through the server, which says who and when.
    EXPECT_NE(db_.Psql("clerk1",
                       "INSERT INTO history(at, who, action, company) VALUES('2024-01-01T00:00:00Z', "
                       "'office', 'import', 0)")
                  .status,
              0);
    Rows("clerk1", "SELECT talvex_record('import', 0, NULL, NULL, NULL, NULL)");
    EXPECT_EQ(Rows("office", "SELECT who FROM history ORDER BY id DESC LIMIT 1"), "clerk1\n");
    EXPECT_NE(db_.Psql("clerk1", "SELECT talvex_record('import', 1, NULL, NULL, NULL, NULL)").status, 0);
}

TEST_F(Clerks, TalvexCalcWorksForAClerksEmployerAndRefusesAnothers)
{
    int status = -1;
    const std::string refused = Calc(
        {"roster", "--ledger", db_.Uri("clerk1"), "report", "--company", kB, "--month", "2024-02"}, &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(refused.find(std::string("无权访问该扣缴单位: ") + kB), std::string::npos) << refused;
    // Changing it is told the same way, not as an employer the ledger lacks.
    const std::string set =
        Calc({"roster", "--ledger", db_.Uri("clerk1"), "company", "set", "--tax-id", kB, "--name", "丙公司"},
             &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(set.find(std::string("无权访问该扣缴单位: ") + kB), std::string::npos) << set;
    EXPECT_EQ(Rows("office", "SELECT name FROM companies ORDER BY id"), "甲公司\n乙公司\n");
    WriteFile(dir_ / "a2.csv", kSheetHeader + StaffRow(1, "10000"));
    Calc({"roster", "--ledger", db_.Uri("clerk1"), "import", "--company", kB, "--month", "2024-03",
          (dir_ / "a2.csv").string()},
         &status);
    EXPECT_EQ(status, 1);

    // Its own employer: no --company needed, as it sees one; a person 乙 pays too is 甲's own
    // record, as 乙's is 乙's.
    WriteFile(dir_ / "a2.csv", kSheetHeader + StaffRow(1, "10000") + StaffRow(3, "7000"));
    const std::string imported = Calc(
        {"roster", "--ledger", db_.Uri("clerk1"), "import", "--month", "2024-02", (dir_ / "a2.csv").string()},
        &status);
    EXPECT_EQ(status, 0) << imported;
    EXPECT_EQ(Rows("office", "SELECT count(*) FROM people"), "5\n");
    const std::string report =
        Calc({"roster", "--ledger", db_.Uri("clerk1"), "report", "--month", "2024-02", "--format", "csv"},
             &status);
    EXPECT_EQ(status, 0) << report;
    EXPECT_NE(report.find("员工3"), std::string::npos) << report;
    EXPECT_EQ(Rows("office",
                   "SELECT who || ' ' || file FROM history WHERE action = 'import' ORDER BY id DESC LIMIT 1"),
              "clerk1 a2.csv\n");
    EXPECT_EQ(Calc({"roster", "--ledger", db_.Uri("clerk1"), "grants"}, &status),
              "clerk1\t" + std::string(kA) + "\t甲公司\n");

    // Only the owner grants; a revoked clerk sees nothing more.
    Calc({"roster", "--ledger", db_.Uri("clerk1"), "grant", "--company", kA, "clerk2"}, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(
        Calc({"roster", "--ledger", db_.Uri(), "grants", "--format", "json"}, &status),
        "{\"grants\": [{\"role\": \"clerk1\", \"tax_id\": \"91350100M000100Y43\", \"name\": \"甲公司\"}, "
        "{\"role\": \"clerk2\", \"tax_id\": \"91110108MA01000010\", \"name\": \"乙公司\"}]}\n");
    Calc({"roster", "--ledger", db_.Uri(), "revoke", "--company", kA, "clerk1"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(db_.Psql("clerk1", "SELECT count(*) FROM pay_rows").status, 0);
    EXPECT_EQ(Rows("office", "SELECT action || ' ' || file FROM history ORDER BY id DESC LIMIT 1"),
              "revoke clerk1\n");
    // A file ledger has no grants: its mode is its access control.
    const std::string file = (dir_ / "f.sqlite").string();
    Calc({"roster", "--ledger", file, "company", "add", "--tax-id", kA, "--name", "甲公司"}, &status);
    ASSERT_EQ(status, 0);
    EXPECT_NE(Calc({"roster", "--ledger", file, "grant", "clerk1"}, &status).find("文件账本"),
              std::string::npos);
    EXPECT_EQ(status, 1);
}

// A clerk's rows go in by a temporary table of its own where the database lets it make one, and
// statement by statement where not; either way the clerk's month is the one the owner would have
// written, and the clerk's report, read on several connections, shows its employer's people only,
// their names and numbers as the sheet had them.
TEST_F(Clerks, AClerksImportIsTheOwnersWithOrWithoutTemporaryTables)
{
    const std::string sheet = kSheetHeader + "\"A\\1\",\"员工\\\"\"甲\"," + StaffRow(7, "10000").substr(10) +
        StaffRow(2, "12000.55", "800") + StaffRow(5, "9000", "", "2000");
    WriteFile(dir_ / "s.csv", sheet);
    const auto figures = [](const MonthReport& report) {
        std::vector<std::string> out;
        for (const ReportRow& p : report.people)
            out.push_back(p.employeeNumber + "|" + p.name + "|" + p.idNumber + "|" + std::to_string(p.wage) +
                          "|" + std::to_string(p.cumulativeTaxable) + "|" + std::to_string(p.tax));
        out.push_back(std::to_string(report.total.tax));
        return out;
    };
    // What the owner's own import of the sheet gives, in a ledger of its own.
    const pg_test::Database other;
    std::vector<std::string> owners;
    {
        Ledger book = Ledger::Init(other.Uri());
        book.AddCompany({kA, "甲公司", ""});
        book.UseCompany(kA);
        ASSERT_EQ(book.ImportMonth({2024, 1}, dir_ / "a.csv").status, ImportStatus::kImported);
        ASSERT_EQ(book.ImportMonth({2024, 2}, dir_ / "s.csv").status, ImportStatus::kImported);
        ASSERT_EQ(book.ImportMonth({2024, 3}, dir_ / "s.csv").status, ImportStatus::kImported);
        owners = figures(book.Report({2024, 3}));
    }
    ASSERT_EQ(owners.size(), 4u);
    EXPECT_EQ(owners[0].substr(0, owners[0].find('|', owners[0].find('|') + 1)), "A\\1|员工\\\"甲");
    for (const int month : {2, 3}) {
        if (month == 3)
            db_.AsAdmin("REVOKE TEMPORARY ON DATABASE " + db_.Name() + " FROM PUBLIC");
        Ledger clerk = Ledger::Open(db_.Uri("clerk1"));
        clerk.UseCompany(kA);
        const ImportResult r = clerk.ImportMonth({2024, month}, dir_ / "s.csv");
        ASSERT_EQ(r.status, ImportStatus::kImported) << month << r.message;
    }
    Ledger clerk = Ledger::Open(db_.Uri("clerk1"));
    clerk.UseCompany(kA);
    EXPECT_EQ(figures(clerk.Report({2024, 3})), owners);
    // 乙's rows and people are as they were; no temporary table is left behind.
    EXPECT_EQ(Rows("office",
                   "SELECT count(*) FROM pay_rows WHERE company = (SELECT id FROM companies WHERE "
                   "tax_id = '" +
                       std::string(kB) + "')"),
              "2\n");
    EXPECT_EQ(Rows("office", "SELECT count(*) FROM people"), "6\n");
    EXPECT_EQ(Rows("clerk1", "SELECT count(*) FROM pg_class WHERE relname LIKE 'talvex_bulk%'"), "0\n");
}

// A person paid only on the month's labour sheet is the clerk's to see too: the labour payment is
// in the clerk's report, with its name, and the person is nobody else's.
TEST_F(Clerks, APersonOnlyOnAnotherSheetIsSeenWithIt)
{
    {
        Ledger book = Ledger::Open(db_.Uri());
        book.UseCompany(kA);
        WriteFile(dir_ / "l.csv",
                  "工号,姓名,证件类型,证件号码,所得项目,收入\n9,员工9,居民身份证," + PersonId(9) +
                      ",一般劳务报酬所得,3000\n");
        ASSERT_EQ(book.ImportSheet(SheetKind::kLabour, {2024, 3}, dir_ / "l.csv").status,
                  ImportStatus::kImported);
    }
    Ledger clerk = Ledger::Open(db_.Uri("clerk1"));
    clerk.UseCompany(kA);
    const MonthReport report = clerk.Report({2024, 3});
    ASSERT_EQ(report.labour.size(), 1u);
    EXPECT_EQ(report.labour[0].name, "员工9");
    EXPECT_EQ(Rows("clerk2", "SELECT count(*) FROM people WHERE id_number = '" + PersonId(9) + "'"), "0\n");
}

// A clerk's one-off incomes are its employer's rows like the bonus: written through the server's
// checks, taxed as on a file, and no other clerk sees them or may write one for a person of
// another employer.
TEST_F(Clerks, AClerksOneOffIncomesAreItsEmployersOnly)
{
    WriteFile(dir_ / "e.csv",
              "工号,姓名,证件类型,证件号码,收入\n1,员工1,居民身份证," + PersonId(1) + ",50000\n");
    WriteFile(dir_ / "e2.csv",
              "工号,姓名,证件类型,证件号码,收入\n1,员工1,居民身份证," + PersonId(1) + ",100000\n");
    {
        Ledger clerk = Ledger::Open(db_.Uri("clerk1"));
        clerk.UseCompany(kA);
        ASSERT_EQ(clerk.ImportSheet(SheetKind::kEquity, {2024, 1}, dir_ / "e.csv").status,
                  ImportStatus::kImported);
        const ImportResult r = clerk.ImportSheet(SheetKind::kEquity, {2024, 3}, dir_ / "e2.csv");
        ASSERT_EQ(r.status, ImportStatus::kImported) << r.message;
        const MonthReport report = clerk.Report({2024, 3});
        ASSERT_EQ(report.lumps.size(), 1u);
        EXPECT_EQ(report.lumps[0].figures.tax, iit::Yuan(10600));
    }
    EXPECT_EQ(Rows("clerk1", "SELECT count(*) FROM lump_rows"), "2\n");
    EXPECT_EQ(Rows("clerk2", "SELECT count(*) FROM lump_rows"), "0\n");
    // clerk2 planting a row for 乙 that names 甲's person: refused by the server.
    const pg_test::PsqlRun plant = db_.Psql("clerk2",
                                            "INSERT INTO lump_rows(company, month, kind, line, person, "
                                            "employee_number, income, exempt, years, relief) "
                                            "SELECT 1, 202405, 'equity', 0, 1, '', 1, 0, 0, 0");
    EXPECT_NE(plant.status, 0);
    EXPECT_NE(plant.out.find("names no person of its employer"), std::string::npos) << plant.out;
    EXPECT_EQ(Rows("office", "SELECT count(*) FROM lump_rows"), "2\n");
}

} // namespace
