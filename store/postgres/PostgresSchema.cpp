// A ledger's schema in a PostgreSQL database: the version table, making and upgrading it under a
// lock, and the employers' row-level security. Only statements of the ledger's own layer: no
// libpq here, so this builds everywhere.
#include <string>
#include <vector>

#include "store/History.h"
#include "store/postgres/Postgres.h"
#include "store/Schema.h"
#include "store/Sql.h"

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

} // namespace ledger::sql

namespace ledger::schema {

namespace fs = std::filesystem;
using namespace sql;

namespace {

// True inside the functions below when the role that connected may work on `employer`: it is
// granted it, or it is the ledger's owner (or a member of the owner's role).
constexpr const char* kCallerMay =
    "(EXISTS (SELECT 1 FROM grants g WHERE g.company = employer AND g.role = session_user) OR "
    "pg_has_role(session_user, (SELECT relowner FROM pg_class WHERE oid = 'companies'::regclass), 'USAGE'))";

// The import's people of one employer: finds each of the sheet's among that employer's, adding
// those it has not, and gives nothing of any other employer's. The caller must be granted the
// employer. The new ones' ids are taken as one block, in the order of their numbers: clerks
// importing at once then each add at their own place in the ids' index, rather than all at its
// one last page, and the sequence is touched once, not once a person. The block is taken under a
// lock held only for that (let go on any error, a cancel too), which every taker of ids holds (no
// other statement adds people). A sheet's 100,000 people are sorted and matched in memory, not on
// disk. Made again by every upgrade, which keeps it the program's.
const std::string kPeopleFunction =
    std::string(
        "DROP FUNCTION IF EXISTS talvex_people(text[], text[], text[]);\n"
        "CREATE OR REPLACE FUNCTION talvex_people(employer bigint, numbers text[], types text[], names "
        "text[]) "
        "RETURNS TABLE(ord bigint, person bigint, person_type text, person_name text) "
        "LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp SET work_mem = '64MB' AS $$ "
        "DECLARE missing bigint; first bigint; ids text := pg_get_serial_sequence('people', 'id'); BEGIN "
        "IF employer IS NULL OR NOT ") +
    kCallerMay +
    " THEN "
    "RAISE EXCEPTION 'permission denied for employer %', employer USING ERRCODE = 'insufficient_privilege'; "
    "END IF; "
    "SELECT count(*) INTO missing FROM unnest(numbers) AS s(n) "
    "WHERE NOT EXISTS (SELECT 1 FROM people p WHERE p.company = employer AND p.id_number = s.n); "
    "IF missing > 0 THEN "
    "PERFORM pg_advisory_lock(1414941785, 0); "
    "BEGIN first := nextval(ids); PERFORM setval(ids, first + missing - 1); "
    "EXCEPTION WHEN OTHERS OR query_canceled THEN PERFORM pg_advisory_unlock(1414941785, 0); RAISE; END; "
    "PERFORM pg_advisory_unlock(1414941785, 0); "
    // A plain INSERT is twice as quick as one ON CONFLICT; it fails only when another import of
    // the employer added some of the same people meanwhile, and then theirs are taken.
    "BEGIN "
    "INSERT INTO people(id, company, id_number, id_type, name) "
    "SELECT first - 1 + row_number() OVER (ORDER BY s.n), employer, s.n, s.t, s.m "
    "FROM unnest(numbers, types, names) AS s(n, t, m) "
    "WHERE NOT EXISTS (SELECT 1 FROM people p WHERE p.company = employer AND p.id_number = s.n) "
    "ORDER BY s.n; "
    "EXCEPTION WHEN unique_violation THEN "
    "INSERT INTO people(id, company, id_number, id_type, name) "
    "SELECT first - 1 + row_number() OVER (ORDER BY s.n), employer, s.n, s.t, s.m "
    "FROM unnest(numbers, types, names) AS s(n, t, m) "
    "WHERE NOT EXISTS (SELECT 1 FROM people p WHERE p.company = employer AND p.id_number = s.n) "
    "ORDER BY s.n ON CONFLICT (company, id_number) DO NOTHING; "
    "END; "
    "END IF; "
    "RETURN QUERY SELECT s.o, p.id, p.id_type, p.name FROM unnest(numbers) WITH ORDINALITY AS s(n, o) "
    "JOIN people p ON p.company = employer AND p.id_number = s.n; END $$;\n"
    "REVOKE ALL ON FUNCTION talvex_people(bigint, text[], text[], text[]) FROM PUBLIC;\n";

// A clerk's new people of `employer`, which it has copied into its own temporary table
// talvex_new_people(ord, id_number, id_type, name), each with its place among them (0, 1, ...):
// added with the next ids, taken as one block as talvex_people takes them, each the block's first
// and its place; the first id, or NULL for none. The table is read as the ledger's owner, so it
// must be a plain table of the session's own, made by the caller, of exactly those columns:
// nothing of the clerk's (a view, a policy, a child table) runs or is read in its place. A number
// the employer has already is refused by the people's unique key. Made again by every upgrade, as
// the people's function is.
const std::string kAddPeopleFunction =
    std::string("CREATE OR REPLACE FUNCTION talvex_add_people(employer bigint) RETURNS bigint "
                "LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp SET work_mem = '64MB' "
                "AS $$ DECLARE added bigint; low bigint; high bigint; first bigint; ids text := "
                "pg_get_serial_sequence('people', 'id'); "
                "BEGIN IF employer IS NULL OR NOT ") +
    kCallerMay +
    " THEN "
    "RAISE EXCEPTION 'permission denied for employer %', employer USING ERRCODE = 'insufficient_privilege'; "
    "END IF; "
    "IF NOT EXISTS (SELECT 1 FROM pg_class c WHERE c.relnamespace = pg_my_temp_schema() "
    "AND c.relname = 'talvex_new_people' AND c.relkind = 'r' AND c.relowner = (SELECT r.oid FROM pg_roles r "
    "WHERE r.rolname = session_user) "
    "AND NOT c.relrowsecurity AND NOT c.relhasrules AND NOT c.relhassubclass "
    "AND (SELECT array_agg(a.attname::text ORDER BY a.attnum) FROM pg_attribute a WHERE a.attrelid = c.oid "
    "AND a.attnum > 0 AND NOT a.attisdropped) = ARRAY['ord', 'id_number', 'id_type', 'name'] "
    "AND (SELECT array_agg(a.atttypid ORDER BY a.attnum) FROM pg_attribute a WHERE a.attrelid = c.oid "
    "AND a.attnum > 0 AND NOT a.attisdropped) = ARRAY['bigint'::regtype, 'text'::regtype, 'text'::regtype, "
    "'text'::regtype]::oid[]) THEN "
    "RAISE EXCEPTION 'no table of new people' USING ERRCODE = 'undefined_table'; END IF; "
    "SELECT count(*), min(ord), max(ord) INTO added, low, high FROM ONLY pg_temp.talvex_new_people; "
    "IF added = 0 THEN RETURN NULL; END IF; "
    // Each its own place in the block: 0 to one less than their number, none twice (the ids' key
    // refuses that), so that no id outside the block is taken.
    "IF low IS DISTINCT FROM 0 OR high IS DISTINCT FROM added - 1 THEN "
    "RAISE EXCEPTION 'the new people''s places are not 0 to %', added - 1 USING ERRCODE = 'check_violation'; "
    "END IF; "
    "PERFORM pg_advisory_lock(1414941785, 0); "
    "BEGIN first := nextval(ids); PERFORM setval(ids, first + added - 1); "
    "EXCEPTION WHEN OTHERS OR query_canceled THEN PERFORM pg_advisory_unlock(1414941785, 0); RAISE; END; "
    "PERFORM pg_advisory_unlock(1414941785, 0); "
    "INSERT INTO people(id, company, id_number, id_type, name) "
    "SELECT first + s.ord, employer, s.id_number, s.id_type, s.name FROM ONLY pg_temp.talvex_new_people s; "
    "RETURN first; END $$;\n"
    "REVOKE ALL ON FUNCTION talvex_add_people(bigint) FROM PUBLIC;\n";

// The record's only writer: a line is added by the server on the connected role's behalf, who
// and when being the server's, for an employer the role may work on (a line of no employer, an
// upgrade's, is the owner's alone). A control character in its texts would print as a line of
// its own: each becomes a '?'.
const std::string kRecordFunction =
    std::string("CREATE OR REPLACE FUNCTION talvex_record(what text, employer bigint, month text, file text, "
                "sha256 text, rows bigint) RETURNS void LANGUAGE plpgsql SECURITY DEFINER "
                "SET search_path = public, pg_temp AS $$ BEGIN "
                "IF what IS NULL OR (employer IS NULL AND NOT pg_has_role(session_user, (SELECT relowner "
                "FROM pg_class "
                "WHERE oid = 'companies'::regclass), 'USAGE')) OR (employer IS NOT NULL AND NOT ") +
    kCallerMay +
    ") THEN "
    "RAISE EXCEPTION 'permission denied for employer %', employer USING ERRCODE = 'insufficient_privilege'; "
    "END IF; "
    "INSERT INTO history(at, who, action, company, month, file, sha256, rows) VALUES("
    "to_char(clock_timestamp() AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), session_user, "
    "regexp_replace(what, '[[:cntrl:]]', '?', 'g'), employer, regexp_replace(month, '[[:cntrl:]]', '?', "
    "'g'), "
    "regexp_replace(file, '[[:cntrl:]]', '?', 'g'), regexp_replace(sha256, '[[:cntrl:]]', '?', 'g'), rows); "
    "END $$;\n"
    "REVOKE ALL ON FUNCTION talvex_record(text, bigint, text, text, text, bigint) FROM PUBLIC;\n";

// What only a server's ledger has, made with its schema: which roles may see which employer.
constexpr const char* kServerObjects =
    "CREATE TABLE grants(company INTEGER NOT NULL REFERENCES companies(id), role TEXT NOT NULL, "
    "PRIMARY KEY(company, role));\n";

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
    // A role the owner has granted no employer (or none any more) reads nothing of the ledger.
    Statement may(db, "SELECT has_table_privilege('talvex_version', 'SELECT')", shown);
    if (may.Step() && may.Int(0) == 0)
        throw LedgerError("无权访问" + Described(shown) + "：角色 " + db->Who() + " 没有任何扣缴单位的授权");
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

// The tables whose rows are an employer's, each with its column naming the row's employer: every
// table with a company column (those later upgrades add too), and the employers themselves.
std::vector<std::string> EmployersTables(Connection* db, const fs::path& shown)
{
    std::vector<std::string> out = {"companies"};
    Statement each(db,
                   "SELECT table_name FROM information_schema.columns WHERE table_schema = current_schema() "
                   "AND column_name = 'company' AND table_name NOT IN ('grants') ORDER BY table_name",
                   shown);
    while (each.Step())
        out.emplace_back(each.Text(0));
    return out;
}

// Every role other than the owner holding any privilege on the ledger's tables, sequences or
// functions.
std::vector<std::string> PrivilegedRoles(Connection* db, const fs::path& shown)
{
    std::vector<std::string> out;
    Statement each(db,
                   "SELECT DISTINCT pg_get_userbyid(a.grantee) FROM ("
                   "SELECT c.relacl AS acl, c.relowner AS owner FROM pg_class c WHERE c.relnamespace = "
                   "current_schema()::regnamespace UNION ALL SELECT p.proacl, p.proowner FROM pg_proc p "
                   "WHERE p.pronamespace = current_schema()::regnamespace) o, aclexplode(o.acl) a "
                   "WHERE a.grantee <> 0 AND a.grantee <> o.owner ORDER BY 1",
                   shown);
    while (each.Step())
        out.emplace_back(each.Text(0));
    return out;
}

void RevokePrivileges(Connection* db, const fs::path& shown, std::string_view role)
{
    const std::string who = Quoted(role);
    const std::string sql = "REVOKE ALL ON ALL TABLES IN SCHEMA public FROM " + who + ";\n" +
        "REVOKE ALL ON ALL SEQUENCES IN SCHEMA public FROM " + who + ";\n" +
        "REVOKE ALL ON ALL FUNCTIONS IN SCHEMA public FROM " + who + ";\n" +
        "REVOKE ALL ON SCHEMA public FROM " + who + ";\n";
    Execute(db, sql.c_str(), shown);
}

// A clerk reads every table (its rows are its employers'), writes its employers' rows but not
// the employers themselves, the people or the record (the functions add to those for it), and
// takes no sequence's numbers.
void GrantPrivileges(Connection* db, const fs::path& shown, const std::vector<std::string>& employers,
                     std::string_view role)
{
    const std::string who = Quoted(role);
    std::string sql = "GRANT USAGE ON SCHEMA public TO " + who + ";\n" +
        "GRANT SELECT ON ALL TABLES IN SCHEMA public TO " + who + ";\n" +
        "GRANT EXECUTE ON FUNCTION talvex_people(bigint, text[], text[], text[]) TO " + who + ";\n" +
        "GRANT EXECUTE ON FUNCTION talvex_add_people(bigint) TO " + who + ";\n" +
        "GRANT EXECUTE ON FUNCTION talvex_record(text, bigint, text, text, text, bigint) TO " + who + ";\n";
    for (const std::string& table : employers)
        if (table != "companies" && table != "history" && table != "people")
            sql += "GRANT INSERT, UPDATE, DELETE ON " + Quoted(table) + " TO " + who + ";\n";
    Execute(db, sql.c_str(), shown);
}

std::vector<std::string> GrantedRoles(Connection* db, const fs::path& shown)
{
    std::vector<std::string> roles;
    Statement each(db, "SELECT DISTINCT role FROM grants ORDER BY role", shown);
    while (each.Step())
        roles.emplace_back(each.Text(0));
    return roles;
}

} // namespace

void SecureTables(Connection* db, const fs::path& shown)
{
    const std::vector<std::string> employers = EmployersTables(db, shown);
    const std::string granted = " IN (SELECT g.company FROM grants g WHERE g.role = session_user)";
    // Every row is seen and written by its own employer column alone: a key's digits are no
    // employer's say.
    std::string sql = "ALTER TABLE grants ENABLE ROW LEVEL SECURITY;\n"
                      "DROP POLICY IF EXISTS talvex_employer ON grants;\n"
                      "CREATE POLICY talvex_employer ON grants USING (role = session_user);\n";
    for (const std::string& name : employers) {
        const std::string table = Quoted(name);
        const std::string column = name == "companies" ? "id" : "company";
        // An upgrade's line of the record is no employer's: every clerk reads it.
        const std::string seen =
            name == "history" ? "company IS NULL OR company" + granted : column + granted;
        sql += "ALTER TABLE " + table + " ENABLE ROW LEVEL SECURITY;\n" +
            "DROP POLICY IF EXISTS talvex_employer ON " + table + ";\n" +
            "CREATE POLICY talvex_employer ON " + table + " USING (" + seen + ") WITH CHECK (" + column +
            granted + ");\n";
    }
    Execute(db, sql.c_str(), shown);
    // Every role's privileges are made again from the grants: one without any keeps none (an
    // older ledger's revoked clerks included), and none keeps what an older version gave.
    for (const std::string& role : PrivilegedRoles(db, shown))
        RevokePrivileges(db, shown, role);
    for (const std::string& role : GrantedRoles(db, shown))
        GrantPrivileges(db, shown, employers, role);
}

void GrantTables(Connection* db, const fs::path& shown, std::string_view role)
{
    GrantPrivileges(db, shown, EmployersTables(db, shown), role);
}

void RevokeTables(Connection* db, const fs::path& shown, std::string_view role)
{
    RevokePrivileges(db, shown, role);
}

void PreparePostgres(Connection* db, const fs::path& shown, OpenMode mode,
                     std::span<const Migration> migrations)
{
    const int target = Version(migrations);
    int version = ServerVersion(db, shown);
    if (version < 0 && mode != OpenMode::kCreate)
        Refuse(shown, "中没有 Talvex 账本（新的账本用 roster init 建立）");
    if (version >= 0 && mode == OpenMode::kCreate)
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
        Execute(db, kServerObjects, shown);
        Execute(db, kPeopleFunction.c_str(), shown);
        Execute(db, kAddPeopleFunction.c_str(), shown);
        Execute(db, kRecordFunction.c_str(), shown);
    } else if (now < target) {
        try {
            RunMigrations(db, shown, migrations, now);
            Execute(db, kPeopleFunction.c_str(), shown);
            Execute(db, kAddPeopleFunction.c_str(), shown);
            Execute(db, kRecordFunction.c_str(), shown);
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
