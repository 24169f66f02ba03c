// A ledger's schema in a PostgreSQL database: the version table, making and upgrading it under a
// lock, and the employers' row-level security. Only statements of the ledger's own layer: no
// libpq here, so this builds everywhere.
#include <string>

#include "ledger/History.h"
#include "ledger/Postgres.h"
#include "ledger/RowCodec.h"
#include "ledger/Schema.h"
#include "ledger/Sqlite.h"

namespace ledger::sql {

bool IsPostgresUri(std::string_view text)
{
    return text.starts_with("postgresql://") || text.starts_with("postgres://");
}

std::string ShownUri(std::string_view uri)
{
    std::string out(uri);
    const std::size_t start = out.find("://") + 3;
    const std::size_t at = out.find('@', start);
    const std::size_t slash = out.find('/', start);
    if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
        const std::size_t colon = out.find(':', start);
        if (colon != std::string::npos && colon < at)
            out.erase(colon, at - colon);
    }
    // A password among the parameters goes too.
    const std::size_t query = out.find('?');
    if (query != std::string::npos) {
        std::string kept;
        std::size_t p = query + 1;
        while (p <= out.size()) {
            const std::size_t end = std::min(out.find('&', p), out.size());
            const std::string_view part(out.data() + p, end - p);
            if (!part.starts_with("password="))
                kept += (kept.empty() ? "" : "&") + std::string(part);
            p = end + 1;
        }
        out = out.substr(0, query) + (kept.empty() ? "" : "?" + kept);
    }
    return out;
}

std::string DatabaseName(std::string_view uri)
{
    const std::size_t start = uri.find("://") + 3;
    const std::size_t slash = uri.find('/', start);
    if (slash == std::string_view::npos)
        return "ledger";
    std::string_view name = uri.substr(slash + 1);
    name = name.substr(0, name.find('?'));
    return name.empty() ? "ledger" : std::string(name);
}

} // namespace ledger::sql

namespace ledger::schema {

namespace fs = std::filesystem;
using namespace sql;

const char* const kPostgresHistoryTriggers =
    "CREATE FUNCTION talvex_history_kept() RETURNS trigger LANGUAGE plpgsql AS $$ "
    "BEGIN RAISE EXCEPTION 'the record of what was done is never changed'; END $$;\n"
    "CREATE TRIGGER history_kept BEFORE UPDATE OR DELETE ON history "
    "FOR EACH ROW EXECUTE FUNCTION talvex_history_kept();\n"
    "CREATE TRIGGER history_not_emptied BEFORE TRUNCATE ON history "
    "FOR EACH STATEMENT EXECUTE FUNCTION talvex_history_kept();\n"
    // Who did it is the role that connected, whatever a clerk's own INSERT says.
    "CREATE FUNCTION talvex_history_who() RETURNS trigger LANGUAGE plpgsql AS $$ "
    "BEGIN NEW.who := session_user; RETURN NEW; END $$;\n"
    "CREATE TRIGGER history_who BEFORE INSERT ON history "
    "FOR EACH ROW EXECUTE FUNCTION talvex_history_who();\n";

namespace {

// The import's people: finds each of the sheet's, adding those the ledger has not. The new ones'
// ids are taken as one block, in the order of their numbers: clerks importing at once then each
// add at their own place in the ids' index, rather than all at its one last page, and the
// sequence is touched once, not once a person. The block is taken under a lock held only for
// that (let go on any error, a cancel too), which every taker of ids holds (no other statement
// adds people). A sheet's 100,000
// people are sorted and matched in memory, not on disk. Made again by every upgrade, which keeps
// it the program's.
constexpr const char* kPeopleFunction =
    "CREATE OR REPLACE FUNCTION talvex_people(numbers text[], types text[], names text[]) "
    "RETURNS TABLE(ord bigint, person bigint, person_type text, person_name text) "
    "LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp SET work_mem = '64MB' AS $$ "
    "DECLARE missing bigint; first bigint; ids text := pg_get_serial_sequence('people', 'id'); BEGIN "
    "SELECT count(*) INTO missing FROM unnest(numbers) AS s(n) "
    "WHERE NOT EXISTS (SELECT 1 FROM people p WHERE p.id_number = s.n); "
    "IF missing > 0 THEN "
    "PERFORM pg_advisory_lock(1414941785, 0); "
    "BEGIN first := nextval(ids); PERFORM setval(ids, first + missing - 1); "
    "EXCEPTION WHEN OTHERS OR query_canceled THEN PERFORM pg_advisory_unlock(1414941785, 0); RAISE; END; "
    "PERFORM pg_advisory_unlock(1414941785, 0); "
    // A plain INSERT is twice as quick as one ON CONFLICT; it fails only when another import
    // added some of the same people meanwhile, and then theirs are taken (their ids stay unused).
    "BEGIN "
    "INSERT INTO people(id, id_number, id_type, name) "
    "SELECT first - 1 + row_number() OVER (ORDER BY s.n), s.n, s.t, s.m "
    "FROM unnest(numbers, types, names) AS s(n, t, m) "
    "WHERE NOT EXISTS (SELECT 1 FROM people p WHERE p.id_number = s.n) ORDER BY s.n; "
    "EXCEPTION WHEN unique_violation THEN "
    "INSERT INTO people(id, id_number, id_type, name) "
    "SELECT first - 1 + row_number() OVER (ORDER BY s.n), s.n, s.t, s.m "
    "FROM unnest(numbers, types, names) AS s(n, t, m) "
    "WHERE NOT EXISTS (SELECT 1 FROM people p WHERE p.id_number = s.n) ORDER BY s.n "
    "ON CONFLICT (id_number) DO NOTHING; "
    "END; "
    "END IF; "
    "RETURN QUERY SELECT s.o, p.id, p.id_type, p.name FROM unnest(numbers) WITH ORDINALITY AS s(n, o) "
    "JOIN people p ON p.id_number = s.n; END $$;\n";

// What only a server's ledger has, made with its schema: which roles may see which employer,
// the import's people (a clerk sees only its employers' people, but a person already paid by
// another employer must be found, not added twice), and whether an employer a clerk cannot see
// is there at all. The functions run as the ledger's owner, with the search path fixed.
constexpr const char* kServerObjects =
    "CREATE TABLE grants(company INTEGER NOT NULL, role TEXT NOT NULL, PRIMARY KEY(company, role));\n"
    "CREATE FUNCTION talvex_company_known(tax text) RETURNS boolean LANGUAGE sql STABLE SECURITY DEFINER "
    "SET search_path = public, pg_temp AS $$ SELECT EXISTS(SELECT 1 FROM companies WHERE tax_id = tax) $$;\n"
    "REVOKE ALL ON FUNCTION talvex_people(text[], text[], text[]) FROM PUBLIC;\n"
    "REVOKE ALL ON FUNCTION talvex_company_known(text) FROM PUBLIC;\n";

// The one lock of the schema (pg_advisory_xact_lock's one-key space; the employers' locks and
// the people's ids' one use the two-key space).
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(5419707234559226456)";

[[noreturn]] void Refuse(const fs::path& shown, const std::string& why)
{
    throw LedgerError(Described(shown) + " " + why + "，未作任何改动");
}

// The schema's version, or -1 when the database has no ledger.
int ServerVersion(Connection* db, const fs::path& shown)
{
    Statement has(db, "SELECT to_regclass('talvex_version') IS NOT NULL", shown);
    has.Step();
    if (has.Int(0) == 0)
        return -1;
    Statement version(db, "SELECT version FROM talvex_version", shown);
    return version.Step() ? static_cast<int>(version.Int(0)) : -1;
}

std::int64_t OtherTables(Connection* db, const fs::path& shown)
{
    Statement tables(db,
                     "SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                     "WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') AND n.nspname NOT IN "
                     "('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg_toast%' "
                     "AND n.nspname NOT LIKE 'pg_temp%'",
                     shown);
    tables.Step();
    return tables.Int(0);
}

std::string Quoted(std::string_view name)
{
    std::string out = "\"";
    for (const char c : name)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// The tables whose rows are an employer's, each with the expression giving a row's employer.
struct Guarded {
    std::string table, employer;
};

std::vector<Guarded> GuardedTables(Connection* db, const fs::path& shown)
{
    std::vector<Guarded> out = {
        {"companies", "id"},
        {"months", "month / " + std::to_string(codec::kMonthsPerCompany)},
        {"pay_rows", "id / " + std::to_string(codec::kMonthsPerCompany * codec::kRowsPerMonth)},
    };
    // Every other table with a company column, those later upgrades add too.
    Statement each(db,
                   "SELECT table_name FROM information_schema.columns WHERE table_schema = current_schema() "
                   "AND column_name = 'company' AND table_name NOT IN ('grants') ORDER BY table_name",
                   shown);
    while (each.Step())
        out.push_back({std::string(each.Text(0)), "company"});
    return out;
}

void GrantPrivileges(Connection* db, const fs::path& shown, const std::vector<Guarded>& guarded,
                     std::string_view role)
{
    const std::string who = Quoted(role);
    std::string sql = "GRANT USAGE ON SCHEMA public TO " + who + ";\n" +
        "GRANT SELECT ON ALL TABLES IN SCHEMA public TO " + who + ";\n" +
        "GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO " + who + ";\n" +
        "GRANT EXECUTE ON FUNCTION talvex_people(text[], text[], text[]) TO " + who + ";\n" +
        "GRANT EXECUTE ON FUNCTION talvex_company_known(text) TO " + who + ";\n" +
        "GRANT INSERT ON history TO " + who + ";\n";
    // The record is only ever added to, and the employers are the owner's to change.
    for (const Guarded& g : guarded)
        if (g.table != "companies" && g.table != "history")
            sql += "GRANT INSERT, UPDATE, DELETE ON " + Quoted(g.table) + " TO " + who + ";\n";
    Execute(db, sql.c_str(), shown);
}

} // namespace

void SecureTables(Connection* db, const fs::path& shown)
{
    const std::vector<Guarded> guarded = GuardedTables(db, shown);
    const std::string granted = " IN (SELECT g.company FROM grants g WHERE g.role = session_user)";
    // A person is seen where one of the clerk's employers has a row of them: in every table with
    // a person's rows (pay rows, openings, a bonus or labour sheet's, those later upgrades add),
    // each read under its own row-level security.
    std::string seen;
    Statement withPeople(db,
                         "SELECT table_name FROM information_schema.columns WHERE table_schema = "
                         "current_schema() AND column_name = 'person' ORDER BY table_name",
                         shown);
    while (withPeople.Step())
        seen += std::string(seen.empty() ? "" : " OR ") + "id IN (SELECT person FROM " +
            Quoted(std::string(withPeople.Text(0))) + ")";
    std::string sql = "ALTER TABLE grants ENABLE ROW LEVEL SECURITY;\n"
                      "DROP POLICY IF EXISTS talvex_employer ON grants;\n"
                      "CREATE POLICY talvex_employer ON grants USING (role = session_user);\n"
                      "ALTER TABLE people ENABLE ROW LEVEL SECURITY;\n"
                      "DROP POLICY IF EXISTS talvex_employer ON people;\n"
                      "CREATE POLICY talvex_employer ON people USING (" +
        seen + ");\n";
    for (const Guarded& g : guarded) {
        const std::string table = Quoted(g.table);
        // An upgrade's line of the record is no employer's.
        const std::string rows =
            g.table == "history" ? "company IS NULL OR company" + granted : "(" + g.employer + ")" + granted;
        sql += "ALTER TABLE " + table + " ENABLE ROW LEVEL SECURITY;\n" +
            "DROP POLICY IF EXISTS talvex_employer ON " + table + ";\n" +
            "CREATE POLICY talvex_employer ON " + table + " USING (" + rows + ") WITH CHECK (" + rows +
            ");\n";
    }
    Execute(db, sql.c_str(), shown);
    std::vector<std::string> roles;
    Statement each(db, "SELECT DISTINCT role FROM grants ORDER BY role", shown);
    while (each.Step())
        roles.emplace_back(each.Text(0));
    for (const std::string& role : roles)
        GrantPrivileges(db, shown, guarded, role);
}

void GrantTables(Connection* db, const fs::path& shown, std::string_view role)
{
    GrantPrivileges(db, shown, GuardedTables(db, shown), role);
}

void PreparePostgres(Connection* db, const fs::path& shown, Ledger::OpenMode mode,
                     std::span<const Migration> migrations)
{
    const int target = Version(migrations);
    int version = ServerVersion(db, shown);
    if (version < 0 && mode != Ledger::OpenMode::kCreate)
        Refuse(shown, "中没有 Talvex 账本（新的账本用 roster init 建立）");
    if (version >= 0 && mode == Ledger::OpenMode::kCreate)
        Refuse(shown, "已是账本");
    if (version > target)
        Refuse(shown,
               "由更新版本的 Talvex 写入（账本版本 " + std::to_string(version) + "，本程序只支持到版本 " +
                   std::to_string(target) + "）");
    if (version == target)
        return;
    // Made or upgraded under the schema's lock: of two clerks, the second waits and finds it done.
    Transaction tx(db, shown);
    Execute(db, kSchemaLock, shown);
    const int now = ServerVersion(db, shown);
    if (version < 0) {
        if (now >= 0)
            Refuse(shown, "已是账本");
        if (OtherTables(db, shown) != 0)
            Refuse(shown, "中已有其他表，不能在其中建立账本");
        Execute(db,
                "CREATE TABLE talvex_version(version INTEGER NOT NULL);\n"
                "INSERT INTO talvex_version VALUES(1);\n",
                shown);
        CreateSchema(db, shown, migrations);
        Execute(db, kPeopleFunction, shown);
        Execute(db, kServerObjects, shown);
    } else if (now < target) {
        try {
            RunMigrations(db, shown, migrations, now);
            Execute(db, kPeopleFunction, shown);
            history::Entry upgrade;
            upgrade.action = "upgrade";
            history::Record(db, shown, upgrade);
        } catch (const std::exception& e) {
            Refuse(shown, "无法从版本 " + std::to_string(now) + " 升级（" + e.what() + "）");
        }
    }
    SecureTables(db, shown);
    tx.Commit();
}

} // namespace ledger::schema
