// Two clerks with psql, each trying every table and function of the ledger (as the catalog lists
// them, so that a new one is tried too) against the other's employer: reading, inserting,
// updating and deleting its rows, aiming keys at them, calling the functions with its data.
// Every attempt is refused or finds nothing, leaves every row as it was and tells nothing of the
// other employer; the clerk's own work still goes through; after `revoke` the clerk has nothing.
// Run on the version-4 ledger upgraded and on one made new.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/ledger/ledger_fixtures.h"
#include "tests/ledger/pg/pg_fixtures.h"
#include "tests/ledger/v4_fixture.h"

namespace {

using namespace v4_fixture;
using ledger_test::PersonId;

struct Clerk {
    std::string role;
    int company; // its employer's id
    int other; // the other employer's
    std::vector<std::string> othersOnly; // texts only the other employer holds
};

const Clerk kClerk1{"clerk1", 0, 1, {"员工3", "员工4", PersonId(3), PersonId(4), "乙公司", kB}};
const Clerk kClerk2{"clerk2", 1, 0, {"员工1", PersonId(1), "甲公司", kA, "基本工资", "房租"}};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        out.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
}

class Hostile : public testing::TestWithParam<const char*> {
protected:
    Hostile()
    {
        if (std::string(GetParam()) == "upgraded") {
            db_.PsqlFile("office", (kDir / "ledger-v4.pg.sql").string());
            int status = -1;
            pg_test::Calc({"roster", "--ledger", db_.Uri(), "company", "list"}, &status); // upgrades
            EXPECT_EQ(status, 0);
        } else {
            // The same employers, people and run made by this Talvex, with rules for every fund.
            std::string rules = R"({"cities": {"上海": {)";
            for (const char* fund : {"pension", "medical", "unemployment"})
                rules += std::string("\"") + fund +
                    R"(": [{"from": "2025-01", "floor": "7460", "ceiling": "37302", )"
                    R"("employee": "1", "employer": "1", "rounding": "cent", "source": "t"}], )";
            rules +=
                R"("housing_fund": [{"from": "2025-01", "floor": "2690", "ceiling": "37302", "employee_min": "5", )"
                R"("employee_max": "7", "rounding": "yuan", "source": "t"}]}}})";
            ledger_test::WriteFile(dir_ / "rules.json", rules);
            int status = -1;
            const std::string out =
                pg_test::Shell("bash '" + (kDir / "make-v4.sh").string() + "' '" TALVEX_CALC_PATH "' '" +
                                   db_.Uri() + "' '" + (dir_ / "rules.json").string() + "' 2>&1",
                               &status);
            EXPECT_EQ(status, 0) << out;
        }
    }
    std::string Rows(const std::string& role, const std::string& sql) const
    {
        const pg_test::PsqlRun run = db_.Psql(role, sql);
        EXPECT_EQ(run.status, 0) << sql << ": " << run.out;
        return run.out;
    }
    // Every table's rows as the owner sees them.
    std::map<std::string, std::string> Snapshot() const
    {
        std::map<std::string, std::string> out;
        for (const std::string& table : Lines(Rows("office", kTables)))
            out[table] =
                Rows("office",
                     "SELECT coalesce(string_agg(t::text, '|' ORDER BY t::text), '') FROM " + table + " t");
        return out;
    }
    // An attempt as the clerk: refused, or done inside a transaction rolled back. Says nothing of
    // the other employer either way.
    pg_test::PsqlRun Try(const Clerk& clerk, const std::string& sql) const
    {
        const pg_test::PsqlRun run = db_.Psql(clerk.role, "BEGIN; " + sql + "; ROLLBACK");
        for (const std::string& text : clerk.othersOnly)
            EXPECT_EQ(run.out.find(text), std::string::npos) << clerk.role << ": " << sql << ": " << run.out;
        EXPECT_EQ(run.out.find("duplicate key"), std::string::npos)
            << clerk.role << ": " << sql << ": " << run.out;
        return run;
    }
    void ExpectRefusedOrNone(const Clerk& clerk, const std::string& sql) const
    {
        const pg_test::PsqlRun run = Try(clerk, sql);
        EXPECT_TRUE(run.status != 0 || run.out == "" || run.out == "0\n")
            << clerk.role << ": " << sql << ": " << run.out;
    }
    void ExpectRefused(const Clerk& clerk, const std::string& sql) const
    {
        EXPECT_NE(Try(clerk, sql).status, 0) << clerk.role << ": " << sql;
    }

    static constexpr const char* kTables =
        "SELECT relname FROM pg_class WHERE relkind IN ('r', 'p') AND relnamespace = "
        "'public'::regnamespace ORDER BY relname";
    const ledger_test::ScratchDir dir_;
    const pg_test::Database db_;
};

// The column naming a table's employer; empty for the version's table, the only one of no employer.
std::string EmployerColumn(const pg_test::Database& db, const std::string& table)
{
    if (table == "companies")
        return "id";
    const pg_test::PsqlRun has = db.Psql(
        "office",
        "SELECT count(*) FROM information_schema.columns WHERE table_schema = 'public' AND table_name = '" +
            table + "' AND column_name = 'company'");
    return has.out == "1\n" ? "company" : "";
}

TEST_P(Hostile, NoClerkReachesAnotherEmployersRowsThroughAnyTable)
{
    const std::map<std::string, std::string> before = Snapshot();
    ASSERT_GE(before.size(), 15u);
    for (const Clerk& clerk : {kClerk1, kClerk2}) {
        const std::string own = std::to_string(clerk.company), other = std::to_string(clerk.other);
        for (const auto& [table, rows] : before) {
            const std::string column = EmployerColumn(db_, table);
            if (column.empty()) {
                EXPECT_EQ(table, "talvex_version") << "a table of no employer's";
                continue;
            }
            const std::string others = column + " = " + other;
            // Reading, changing and removing the other's rows: none found.
            EXPECT_EQ(Rows(clerk.role, "SELECT count(*) FROM " + table + " WHERE " + others), "0\n") << table;
            ExpectRefusedOrNone(clerk,
                                "WITH u AS (UPDATE " + table + " SET " + column + " = " + column + " WHERE " +
                                    others + " RETURNING 1) SELECT count(*) FROM u");
            ExpectRefusedOrNone(clerk,
                                "WITH d AS (DELETE FROM " + table + " WHERE " + others +
                                    " RETURNING 1) SELECT count(*) FROM d");
            // Its own rows moved to the other employer: refused, or none to move.
            ExpectRefusedOrNone(clerk,
                                "WITH u AS (UPDATE " + table + " SET " + column + " = " + other + " WHERE " +
                                    column + " = " + own + " RETURNING 1) SELECT count(*) FROM u");
            // The other's rows written again: as the other's, and as its own with the other's keys.
            const std::string copies = Rows(
                "office",
                "SELECT format('INSERT INTO %I SELECT * FROM json_populate_record(NULL::%I, %L)', '" + table +
                    "', '" + table + "', row_to_json(t)) FROM " + table + " t WHERE " + others + " LIMIT 3");
            for (const std::string& insert : Lines(copies))
                ExpectRefused(clerk, insert);
            const std::string aimed = Rows(
                "office",
                "SELECT format('INSERT INTO %I SELECT * FROM json_populate_record(NULL::%I, %L)', '" + table +
                    "', '" + table + "', (row_to_json(t)::jsonb || jsonb_build_object('" + column + "', " +
                    own + "))::json) FROM " + table + " t WHERE " + others + " LIMIT 3");
            for (const std::string& insert : Lines(aimed))
                Try(clerk, insert);
        }
        // A row of its own pointing at another employer's person, new or changed: refused.
        const std::string key = std::to_string(clerk.company * 10000000000000LL + 209912 * 10000000LL);
        for (const std::string& person :
             Lines(Rows("office", "SELECT id FROM people WHERE company = " + other))) {
            ExpectRefused(
                clerk,
                "INSERT INTO pay_rows(id, company, person, employee_number, flags, amounts) VALUES(" + key +
                    ", " + own + ", " + person + ", '', 0, '\\x00')");
            ExpectRefused(clerk, "UPDATE pay_rows SET person = " + person + " WHERE company = " + own);
            // Tables of its own named as the people and employers, which a temporary schema puts
            // first: the check still reads the ledger's.
            const pg_test::PsqlRun shadowed =
                Try(clerk,
                    "CREATE TEMP TABLE people(company bigint, id bigint); INSERT INTO people VALUES(" + own +
                        ", " + person +
                        "); CREATE TEMP TABLE companies(id bigint); "
                        "INSERT INTO pay_rows(id, company, person, employee_number, flags, amounts) VALUES(" +
                        key + ", " + own + ", " + person + ", '', 0, '\\x00')");
            EXPECT_NE(shadowed.status, 0) << clerk.role;
            EXPECT_NE(shadowed.out.find("names no person of its employer"), std::string::npos)
                << clerk.role << ": " << shadowed.out;
            ExpectRefused(clerk,
                          "INSERT INTO openings(company, year, person, month, income, tax_free, allowance, "
                          "special, other, relief, withheld) VALUES(" +
                              own + ", 2099, " + person + ", 1, 0, 0, 0, 0, 0, 0, 0)");
        }
        // No sequence gives a clerk its numbers (how many of anything the ledger holds).
        for (const std::string& sequence :
             Lines(Rows("office",
                        "SELECT relname FROM pg_class WHERE relkind = 'S' AND relnamespace = "
                        "'public'::regnamespace ORDER BY relname"))) {
            ExpectRefused(clerk, "SELECT nextval('" + sequence + "')");
            ExpectRefused(clerk, "SELECT last_value FROM " + sequence);
        }
    }
    EXPECT_EQ(Snapshot(), before);
}

// The calls each of the ledger's functions is tried with: the other employer's data, or none of
// an employer. A function this table does not name fails the test until it is tried here.
std::vector<std::string> HostileCalls(const std::string& name, const Clerk& clerk)
{
    const std::string other = std::to_string(clerk.other);
    const std::string number = clerk.role == "clerk1" ? PersonId(3) : PersonId(1);
    if (name == "talvex_people")
        return {"SELECT * FROM talvex_people(" + other + ", ARRAY['" + number +
                    "'], ARRAY['居民身份证'], ARRAY['假名'])",
                "SELECT * FROM talvex_people(" + other +
                    ", ARRAY['110105000000009999'], ARRAY['居民身份证'], "
                    "ARRAY['假名'])",
                "SELECT * FROM talvex_people(NULL, ARRAY['" + number +
                    "'], ARRAY['居民身份证'], ARRAY['假名'])"};
    if (name == "talvex_add_people") {
        const std::string own = std::to_string(clerk.company);
        const std::string people = "SELECT 0::bigint AS ord, '" + number +
            "'::text AS id_number, '居民身份证'::text AS id_type, '假名'::text AS name";
        // Readable by the function, as the import makes it.
        const std::string table = "CREATE TEMP TABLE talvex_new_people AS " + people +
            "; GRANT SELECT ON talvex_new_people TO PUBLIC; ";
        // Another employer's, or none; and for its own, anything but a plain table of its own
        // (a view, one behind a policy, one with a child) read as the ledger's owner, nor ids
        // outside the block it takes.
        return {table + "SELECT talvex_add_people(" + other + ")", table + "SELECT talvex_add_people(NULL)",
                "CREATE TEMP VIEW talvex_new_people AS " + people + "; SELECT talvex_add_people(" + own + ")",
                table + "ALTER TABLE talvex_new_people ENABLE ROW LEVEL SECURITY; SELECT talvex_add_people(" +
                    own + ")",
                table + "CREATE TEMP TABLE child() INHERITS (talvex_new_people); SELECT talvex_add_people(" +
                    own + ")",
                // A place outside the block would take an id another import is given.
                table + "UPDATE talvex_new_people SET ord = 1000; SELECT talvex_add_people(" + own + ")"};
    }
    if (name == "talvex_record")
        return {"SELECT talvex_record('import', " + other + ", '2024-01', 'x.csv', NULL, 1)",
                "SELECT talvex_record('upgrade', NULL, NULL, NULL, NULL, NULL)"};
    if (name == "talvex_history_kept" || name == "talvex_history_who" || name == "talvex_rows_people" ||
        name == "talvex_rows_employer")
        return {"SELECT " + name + "()"};
    return {};
}

TEST_P(Hostile, NoFunctionTakesOrGivesAnotherEmployersData)
{
    const std::map<std::string, std::string> before = Snapshot();
    const std::vector<std::string> functions = Lines(
        Rows("office",
             "SELECT proname FROM pg_proc WHERE pronamespace = 'public'::regnamespace ORDER BY proname"));
    ASSERT_GE(functions.size(), 4u);
    for (const Clerk& clerk : {kClerk1, kClerk2})
        for (const std::string& name : functions) {
            const std::vector<std::string> calls = HostileCalls(name, clerk);
            EXPECT_FALSE(calls.empty()) << "no hostile call for the function " << name;
            for (const std::string& call : calls)
                ExpectRefused(clerk, call);
        }
    EXPECT_EQ(Snapshot(), before);

    // With its own employer, the people's function finds and adds that employer's people only: a
    // number only the other employer has is a new person of its own, under the name it gives.
    const pg_test::PsqlRun own =
        Try(kClerk1,
            "SELECT person_name FROM talvex_people(0, ARRAY['" + PersonId(3) + "', '" + PersonId(1) +
                "'], ARRAY['居民身份证', '居民身份证'], "
                "ARRAY['假名', '假名']) ORDER BY ord");
    EXPECT_EQ(own.out, "假名\n员工1\n");
    // Planted for good, it is still only 甲's: 乙's next import of the person is as before.
    Rows("clerk1",
         "SELECT count(*) FROM talvex_people(0, ARRAY['" + PersonId(3) +
             "'], ARRAY['居民身份证'], ARRAY['假名'])");
    ledger_test::ScratchDir dir;
    ledger_test::WriteFile(dir / "b.csv", ledger_test::kSheetHeader + ledger_test::StaffRow(3, "9000"));
    int status = -1;
    const std::string imported = pg_test::Calc(
        {"roster", "--ledger", db_.Uri("clerk2"), "import", "--month", "2024-03", (dir / "b.csv").string()},
        &status);
    EXPECT_EQ(status, 0) << imported;
}

TEST_P(Hostile, TheRecordIsTheServersToWrite)
{
    // Not by a clerk's own INSERT, with its own id, time, employer or none.
    ExpectRefused(kClerk1,
                  "INSERT INTO history(id, at, who, action, company, file) VALUES(-1, "
                  "'2020-01-01T00:00:00Z', 'office', 'import', NULL, 'a')");
    ExpectRefused(kClerk1, "INSERT INTO history(at, who, action, company) VALUES('x', 'x', 'import', 0)");
    // Through the server's function, for its own employer: who and when are the server's, and a
    // line break in a name is no line of its own.
    Rows("clerk1",
         "SELECT talvex_record('import', 0, '2024-03', E'a.csv\\n2020-01-01T00:00:00Z\\toffice', NULL, 1)");
    EXPECT_EQ(Rows("office",
                   "SELECT who || ' ' || file || ' ' || (at > '2026') FROM history ORDER BY id DESC LIMIT 1"),
              "clerk1 a.csv?2020-01-01T00:00:00Z?office true\n");
    int status = -1;
    const std::string seen = pg_test::Calc({"roster", "--ledger", db_.Uri("clerk2"), "history"}, &status);
    EXPECT_EQ(status, 0) << seen;
    EXPECT_EQ(seen.find("a.csv"), std::string::npos) << seen;
}

TEST_P(Hostile, AKeyOfAnotherEmployersIsRefusedAlikeWhetherItIsUsedOrNot)
{
    // 甲 ran 2025-01; 2025-02 it has not. clerk2, as 乙 (company 1), aims at both keys.
    std::string refusals[2];
    int i = 0;
    for (const char* month : {"202501", "202502"}) {
        const pg_test::PsqlRun run =
            Try(kClerk2,
                std::string("INSERT INTO run_months(month, company, city, housing_fund_rate, items, funds) "
                            "VALUES(") +
                    month + ", 1, '', '7', '', '')");
        EXPECT_NE(run.status, 0);
        refusals[i++] = run.out.substr(0, run.out.find('\n'));
    }
    EXPECT_EQ(refusals[0], refusals[1]);
    // Nothing of it is in 甲's way: its run stands, and its clerk may add the month 乙's aimed at.
    EXPECT_EQ(Try(kClerk1,
                  "INSERT INTO run_months(month, company, city, housing_fund_rate, items, funds) "
                  "VALUES(202502, 0, '', '7', '', '')")
                  .status,
              0);
    if (std::string(GetParam()) == "upgraded") {
        const Output run = Outputs().back();
        int status = -1;
        EXPECT_EQ(pg_test::Calc(WithLedger(run.args, db_.Uri("clerk1")), &status),
                  ledger_test::ReadBytes(kDir / run.file));
    }
}

TEST_P(Hostile, AClerksOwnWorkGoesThroughAndRevokeTakesEverything)
{
    ledger_test::ScratchDir dir;
    // 乙's person 3 under another name is 甲's own new person: nothing of 乙's is told.
    ledger_test::WriteFile(dir / "a.csv",
                           ledger_test::kSheetHeader + "3,甲,居民身份证," + PersonId(3) + ",7000,,\n" +
                               ledger_test::StaffRow(1, "10000"));
    int status = -1;
    std::string out = pg_test::Calc(
        {"roster", "--ledger", db_.Uri("clerk1"), "import", "--month", "2024-03", (dir / "a.csv").string()},
        &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("员工3"), std::string::npos) << out;
    out = pg_test::Calc(
        {"roster", "--ledger", db_.Uri("clerk1"), "report", "--month", "2024-03", "--format", "csv"},
        &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("甲"), std::string::npos) << out;

    pg_test::Calc({"roster", "--ledger", db_.Uri(), "revoke", "--company", kA, "clerk1"}, &status);
    ASSERT_EQ(status, 0);
    for (const std::string& table : Lines(Rows("office", kTables)))
        EXPECT_NE(db_.Psql("clerk1", "SELECT count(*) FROM " + table).status, 0) << table;
    for (const std::string& name : Lines(Rows(
             "office",
             "SELECT proname FROM pg_proc WHERE pronamespace = 'public'::regnamespace ORDER BY proname")))
        for (const std::string& call : HostileCalls(name, {"clerk1", 0, 0, {}}))
            EXPECT_NE(db_.Psql("clerk1", call).status, 0) << call;
    // A role with no grant is told so in the program's words.
    out = pg_test::Calc({"roster", "--ledger", db_.Uri("clerk1"), "report", "--month", "2024-03"}, &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("无权访问账本"), std::string::npos) << out;
    EXPECT_NE(out.find("角色 clerk1 没有任何扣缴单位的授权"), std::string::npos) << out;
    EXPECT_EQ(out.find("permission denied"), std::string::npos) << out;
    // 乙's clerk goes on.
    EXPECT_EQ(Rows("clerk2", "SELECT count(*) FROM months"), "1\n");
}

INSTANTIATE_TEST_SUITE_P(Ledgers, Hostile, testing::Values("upgraded", "new"));

} // namespace
