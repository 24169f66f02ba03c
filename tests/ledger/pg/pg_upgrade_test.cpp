// A PostgreSQL ledger of schema version 4 (tests/ledger/data/v4's dump of one, written by the
// previous Talvex): loaded into a fresh database and opened by its owner, it upgrades to one
// person's record per employer, gives every report, person and run as it gave them, and keeps
// its clerks to their employers with no more than they need.
#include <gtest/gtest.h>

#include <string>

#include "store/Schema.h"
#include "tests/ledger/ledger_fixtures.h"
#include "tests/ledger/pg/pg_fixtures.h"
#include "tests/ledger/v4_fixture.h"

namespace {

using namespace v4_fixture;

class Version4 : public testing::Test {
protected:
    Version4() { db_.PsqlFile("office", (kDir / "ledger-v4.pg.sql").string()); }
    std::string Rows(const std::string& role, const std::string& sql) const
    {
        const pg_test::PsqlRun run = db_.Psql(role, sql);
        EXPECT_EQ(run.status, 0) << sql << ": " << run.out;
        return run.out;
    }
    const pg_test::Database db_;
};

TEST_F(Version4, EveryFigureComesBackAfterTheUpgrade)
{
    EXPECT_EQ(Rows("office", "SELECT version FROM talvex_version"), "4\n");
    for (const Output& o : Outputs()) {
        int status = -1;
        const std::string out = pg_test::Calc(WithLedger(o.args, db_.Uri()), &status);
        EXPECT_EQ(status, 0) << o.file << ": " << out;
        EXPECT_EQ(out, ledger_test::ReadBytes(kDir / o.file)) << o.file;
    }
    EXPECT_EQ(Rows("office", "SELECT version FROM talvex_version"),
              std::to_string(ledger::schema::Version(ledger::schema::Migrations())) + "\n");
    int status = -1;
    const std::string history = pg_test::Calc({"roster", "--ledger", db_.Uri(), "history"}, &status);
    const std::string before = ledger_test::ReadBytes(kDir / "history-pg.txt");
    ASSERT_EQ(history.substr(0, before.size()), before);
    EXPECT_NE(history.find("\toffice\tupgrade\t", before.size()), std::string::npos) << history;

    // Person 2 is a record of each employer's now, and each clerk sees its own.
    EXPECT_EQ(Rows("office", "SELECT count(*) FROM people WHERE id_number = '" + std::string(kShared) + "'"),
              "2\n");
    EXPECT_EQ(Rows("clerk1", "SELECT name FROM people ORDER BY name"), "员工1\n员工2\n");
    EXPECT_EQ(Rows("clerk2", "SELECT name FROM people ORDER BY name"), "员工2\n员工3\n员工4\n");
    // A clerk's report of its employer is the owner's, to the byte.
    const Output a = Outputs()[2];
    EXPECT_EQ(pg_test::Calc(WithLedger(a.args, db_.Uri("clerk1")), &status),
              ledger_test::ReadBytes(kDir / a.file));
    EXPECT_EQ(status, 0);

    // What version 4 gave clerks beyond their rows is taken back: the record's table, the
    // sequences' numbers, the function telling whether an employer is there.
    EXPECT_NE(
        db_.Psql("clerk1", "INSERT INTO history(at, who, action, company) VALUES('x', 'x', 'x', 0)").status,
        0);
    EXPECT_EQ(Rows("office",
                   "SELECT count(*) FROM pg_class c WHERE c.relkind = 'S' AND c.relnamespace = "
                   "'public'::regnamespace AND (has_sequence_privilege('clerk1', c.oid, 'USAGE') OR "
                   "has_sequence_privilege('clerk1', c.oid, 'SELECT'))"),
              "0\n");
    EXPECT_EQ(Rows("office", "SELECT count(*) FROM pg_proc WHERE proname = 'talvex_company_known'"), "0\n");
}

// The old run has no 备注 and its tax sheet is as before, to the byte; a clerk's new run keeps its
// list's.
TEST_F(Version4, ARunsRemarksGoToItsTaxSheetAndTheOldRunHasNone)
{
    const ledger_test::ScratchDir dir;
    int status = -1;
    const std::string old = (dir / "old.csv").string();
    const std::string said = pg_test::Calc(
        {"payrun", "--ledger", db_.Uri(), "taxsheet", "--company", kA, "--month", "2025-01", "--output", old},
        &status);
    ASSERT_EQ(status, 0) << said;
    EXPECT_EQ(ledger_test::ReadBytes(old), ledger_test::ReadBytes(kDir / "taxsheet-A-2025-01.csv"));

    std::string rules = ledger_test::ReadBytes(kDir / "rules.json");
    rules.insert(rules.find("\"pension\""),
                 "\"medical\": \"not-applicable\", \"unemployment\": \"not-applicable\", ");
    ledger_test::WriteFile(dir / "rules.json", rules);
    ledger_test::WriteFile(dir / "list.csv",
                           "姓名,证件类型,证件号码,基本工资,房租,备注\n员工1,居民身份证," +
                               ledger_test::PersonId(1) + ",40000,1000,=调薪\n");
    const std::string ran =
        pg_test::Calc({"payrun", "--ledger", db_.Uri("clerk1"), "run", "--company", kA, "--month", "2025-02",
                       "--rules", (dir / "rules.json").string(), (dir / "list.csv").string()},
                      &status);
    ASSERT_EQ(status, 0) << ran;
    const std::string sheet = (dir / "new.csv").string();
    pg_test::Calc({"payrun", "--ledger", db_.Uri("clerk1"), "taxsheet", "--company", kA, "--month", "2025-02",
                   "--output", sheet},
                  &status);
    ASSERT_EQ(status, 0);
    const std::string bytes = ledger_test::ReadBytes(sheet);
    EXPECT_NE(bytes.find(",'=调薪\r\n"), std::string::npos) << bytes;
    EXPECT_EQ(Rows("clerk1", "SELECT count(*) FROM run_rows WHERE note = '=调薪'"), "1\n");
    EXPECT_EQ(Rows("clerk2", "SELECT count(*) FROM run_rows WHERE note <> ''"), "0\n");
    // The old run's items, moved to rows, and the new run's are its employer's alone.
    EXPECT_EQ(
        Rows("clerk1", "SELECT string_agg(name || '/' || kind, ',' ORDER BY month, position) FROM run_items"),
        "基本工资/应发,房租/税后扣款,基本工资/应发,房租/税后扣款\n");
    EXPECT_EQ(Rows("clerk2", "SELECT count(*) FROM run_items"), "0\n");
    EXPECT_NE(db_.Psql("clerk2",
                       "INSERT INTO run_items(month, company, position, name, kind) "
                       "VALUES(202503, 0, 0, 'x', '应发')")
                  .status,
              0);
}

} // namespace
