// What a server's ledger does for a big import: the statement checks of the rows written against
// their employers and people, and a clerk's new people copied in. Statements only: no libpq here.
#include <string>

#include "store/postgres/Postgres.h"

namespace ledger::schema {

// The checks counted over all the statement's rows, not asked whether one row fails: asked that,
// the planner looks each row's person up in the index (100,000 lookups for a month), where one
// hash of the people of the rows' employer is half the time. Each statement's check is planned
// for its own rows (not once a session, as a function's query is): a small one is still looked up
// row by row. The new people's function takes a clerk's people copied into a temporary table of
// its own, rather than passed as arrays to be matched row by row.
const char* const kPostgresVersion7 =
    "CREATE OR REPLACE FUNCTION talvex_rows_people() RETURNS trigger LANGUAGE plpgsql "
    "SET search_path = public, pg_temp SET work_mem = '64MB' AS $$ DECLARE missing bigint; BEGIN "
    "EXECUTE 'SELECT count(*) FROM written w WHERE NOT EXISTS (SELECT 1 FROM public.people p "
    "WHERE p.company = w.company AND p.id = w.person)' INTO missing; "
    "IF missing > 0 THEN RAISE EXCEPTION 'a row of % names no person of its employer', TG_TABLE_NAME "
    "USING ERRCODE = 'foreign_key_violation'; END IF; RETURN NULL; END $$;\n"
    "CREATE OR REPLACE FUNCTION talvex_rows_employer() RETURNS trigger LANGUAGE plpgsql "
    "SET search_path = public, pg_temp SET work_mem = '64MB' AS $$ DECLARE missing bigint; BEGIN "
    "EXECUTE 'SELECT count(*) FROM written w WHERE NOT EXISTS (SELECT 1 FROM public.companies c "
    "WHERE c.id = w.company)' INTO missing; "
    "IF missing > 0 THEN RAISE EXCEPTION 'a row of % names no employer', TG_TABLE_NAME "
    "USING ERRCODE = 'foreign_key_violation'; END IF; RETURN NULL; END $$;\n";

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

} // namespace ledger::schema
